#include "engine/audio/MasterLimiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

MasterLimiter::MasterLimiter(int sampleRate, float ceilingDecibels, float releaseSeconds)
    : _ceiling(std::pow(10.0f, std::min(ceilingDecibels, -0.01f) / 20.0f)),
      _release(1.0 - std::exp(-1.0 / (std::max(releaseSeconds, 0.001f) * std::max(sampleRate, 1)))) {
    _average.fill(1.0);
}

double MasterLimiter::WindowMinimum(double gain) {
    // Drop entries that left the window, then those a lower new value hides.
    while (_minSize > 0 && _minIndex[static_cast<std::size_t>(_minHead)] <= _frame - LOOKAHEAD) {
        _minHead = (_minHead + 1) % LOOKAHEAD;
        --_minSize;
    }
    while (_minSize > 0) {
        const int last = (_minHead + _minSize - 1) % LOOKAHEAD;
        if (_minValue[static_cast<std::size_t>(last)] < gain)
            break;
        --_minSize;
    }
    const int slot = (_minHead + _minSize) % LOOKAHEAD;
    _minIndex[static_cast<std::size_t>(slot)] = _frame;
    _minValue[static_cast<std::size_t>(slot)] = gain;
    ++_minSize;
    return _minValue[static_cast<std::size_t>(_minHead)];
}

void MasterLimiter::Process(float* stereo, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        float& left = stereo[2 * i];
        float& right = stereo[2 * i + 1];
        if (!std::isfinite(left))
            left = 0.0f;
        if (!std::isfinite(right))
            right = 0.0f;
        const float level = std::max(std::abs(left), std::abs(right));
        _inputPeak = std::max(_inputPeak, level);
        _inputOvers += (std::abs(left) >= 1.0f) + (std::abs(right) >= 1.0f);

        // The gain this frame needs, held down after a peak and let back up slowly.
        const double required = level > _ceiling ? static_cast<double>(_ceiling) / level : 1.0;
        _held = std::min(required, _held + (1.0 - _held) * _release);
        if (_held > 1.0 - 1e-9)
            _held = 1.0;

        // Every frame in the delay line sees the lowest requirement among the frames after it
        // (the window minimum), averaged over the window so the gain moves smoothly; the average
        // of values that are each at most a frame's requirement is at most that requirement.
        const double windowMin = WindowMinimum(_held);
        const std::size_t a = static_cast<std::size_t>(_cursor);
        _belowOne += (windowMin < 1.0) - (_average[a] < 1.0);
        _averageSum += windowMin - _average[a];
        _average[a] = windowMin;
        double gain = 1.0;
        if (_belowOne > 0) {
            gain = std::min(1.0, _averageSum / LOOKAHEAD);
        } else {
            _averageSum = LOOKAHEAD; // back to exactly 1: no rounding left over from the last peak
        }

        // The delay line: out goes the frame that came in LOOKAHEAD - 1 frames ago.
        const std::size_t d = 2 * a;
        const std::size_t next = 2 * static_cast<std::size_t>((_cursor + 1) % LOOKAHEAD);
        _delay[d] = left;
        _delay[d + 1] = right;
        left = static_cast<float>(_delay[next] * gain);
        right = static_cast<float>(_delay[next + 1] * gain);
        _cursor = (_cursor + 1) % LOOKAHEAD;
        ++_frame;

        if (gain < 1.0) {
            ++_limitedFrames;
            _lowestGain = std::min(_lowestGain, gain);
        }
    }
}

} // namespace engine
