#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

/// The last stage of a software mix: a look-ahead peak limiter on interleaved stereo float
/// frames (full scale 1). No output sample ever exceeds the ceiling, and a mix that stays below
/// it passes unchanged, sample for sample. The gain falls over LOOKAHEAD frames ahead of a peak
/// (so a transient is turned down, not flattened) and recovers with an exponential release. Both
/// channels get the same gain, so the stereo image holds. The output is late by latency() frames.
/// Allocates nothing after construction. Not thread-safe; one mix per limiter.
class MasterLimiter {
public:
    /// Frames the gain looks ahead (1 ms at 48 kHz).
    static constexpr int LOOKAHEAD = 48;

    /// `ceilingDecibels` (dBFS, below 0) is the highest level that comes out; `releaseSeconds` is
    /// the time constant of the gain's recovery after a peak.
    explicit MasterLimiter(int sampleRate, float ceilingDecibels = -1.5f, float releaseSeconds = 0.15f);

    /// Limits `frames` stereo frames in place (2 x frames floats). Non-finite input is silenced.
    void Process(float* stereo, std::size_t frames);

    /// Frames by which the output lags the input.
    static constexpr int latency() { return LOOKAHEAD - 1; }
    /// The ceiling as a linear level.
    float ceiling() const { return _ceiling; }
    /// Frames that came out turned down (gain below 1) so far.
    std::int64_t limitedFrames() const { return _limitedFrames; }
    /// The lowest gain applied so far (1 when it never acted).
    float lowestGain() const { return static_cast<float>(_lowestGain); }
    /// The highest input level seen so far (linear, before limiting).
    float inputPeak() const { return _inputPeak; }
    /// Input samples at or above full scale (those that would have clipped without the limiter).
    std::int64_t inputOvers() const { return _inputOvers; }

private:
    /// The lowest required gain among the last LOOKAHEAD frames.
    double WindowMinimum(double gain);

    float _ceiling;
    double _release;    // share of the way back to 1 per frame
    double _held = 1.0; // required gain with the release applied

    // Sliding minimum of the held gain: a monotonic queue over the last LOOKAHEAD frames.
    std::array<std::int64_t, LOOKAHEAD> _minIndex{};
    std::array<double, LOOKAHEAD> _minValue{};
    int _minHead = 0;
    int _minSize = 0;

    // Moving average of the window minimum: the smooth gain that is applied.
    std::array<double, LOOKAHEAD> _average{};
    double _averageSum = LOOKAHEAD;
    int _belowOne = 0; // entries of _average under 1: while 0 the gain is exactly 1

    // The delayed signal.
    std::array<float, 2 * LOOKAHEAD> _delay{};
    int _cursor = 0;
    std::int64_t _frame = 0;

    std::int64_t _limitedFrames = 0;
    double _lowestGain = 1.0;
    float _inputPeak = 0.0f;
    std::int64_t _inputOvers = 0;
};

} // namespace engine
