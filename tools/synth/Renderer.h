#pragma once

#include "tools/synth/Recipe.h"

#include <vector>

namespace synth {

/// Finished sound: interleaved samples in -1..1.
struct Rendered {
    int channels = 1;
    int sampleRate = 44100;
    std::vector<float> samples;

    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

/// Level figures of a rendered sound.
struct Levels {
    double peakDb = 0.0;
    double rmsDb = 0.0;
    double seconds = 0.0;
};

/// Turns a recipe into samples.
///
/// A one-shot sound is rendered for its length, faded in and out over a few milliseconds so that
/// neither end clicks, and scaled to its peak level.
///
/// A loop is rendered twice over and only the second pass is kept: every note that rings past
/// the end of the first pass, and the tail of the reverb and echo, are then already sounding at
/// the start of the kept pass exactly as they will when the loop wraps, so the last sample runs
/// on into the first with no seam. Continuous layers of a loop are made periodic in the loop's
/// length (frequencies rounded to whole cycles, noise read from a table of one loop's length).
class Renderer {
public:
    static Rendered Render(const Recipe& recipe);
    /// For a loop: renders a third pass and returns the largest difference between the kept
    /// pass and the one after it (full scale 1, at the sound's final level). A loop that repeats
    /// exactly gives 0; anything above one 16-bit step would be heard as a seam.
    static double LoopMismatch(const Recipe& recipe);
    static Levels Measure(const Rendered& sound);
};

} // namespace synth
