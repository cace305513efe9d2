#include "engine/audio/MasterLimiter.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using engine::MasterLimiter;

namespace {

std::vector<float> Tone(double hz, double seconds, float amplitude, int rate = 48000) {
    std::vector<float> s(static_cast<std::size_t>(seconds * rate) * 2);
    for (std::size_t i = 0; i < s.size() / 2; ++i)
        s[2 * i] = s[2 * i + 1] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
    return s;
}

float Peak(const std::vector<float>& s, std::size_t from = 0) {
    float p = 0.0f;
    for (std::size_t i = from; i < s.size(); ++i)
        p = std::max(p, std::abs(s[i]));
    return p;
}

} // namespace

TEST(MasterLimiter, AMixBelowTheCeilingComesOutUnchangedOnlyLate) {
    const std::vector<float> in = Tone(440.0, 0.5, 0.8f); // -1.9 dBFS, under the -1.5 dBFS ceiling
    std::vector<float> out = in;
    MasterLimiter limiter(48000);
    limiter.Process(out.data(), out.size() / 2);
    const std::size_t lag = 2 * MasterLimiter::latency();
    for (std::size_t i = 0; i + lag < in.size(); ++i)
        ASSERT_EQ(out[i + lag], in[i]) << i;
    EXPECT_EQ(limiter.limitedFrames(), 0);
    EXPECT_EQ(limiter.lowestGain(), 1.0f);
}

TEST(MasterLimiter, LoudPeaksNeverPassTheCeilingAndTheGainComesBack) {
    // A quiet bed with a burst of sharp clicks and a tone four times full scale, in blocks of
    // uneven sizes as a mixer hands them over.
    std::vector<float> in = Tone(220.0, 2.0, 0.3f);
    for (std::size_t i = 48000; i < 48000 + 4800; ++i) {
        in[2 * i] += 4.0f * static_cast<float>(std::sin(0.05 * i));
        in[2 * i + 1] -= 4.0f * static_cast<float>(std::sin(0.05 * i));
    }
    for (std::size_t i = 60000; i < 60010; ++i)
        in[2 * i] = 1.6f; // a click of a few samples
    std::vector<float> out = in;
    MasterLimiter limiter(48000);
    for (std::size_t done = 0, n = 1; done < out.size() / 2; done += n, n = n * 7 % 1000 + 1)
        limiter.Process(out.data() + 2 * done, std::min(n, out.size() / 2 - done));
    EXPECT_LE(Peak(out), limiter.ceiling() * 1.0001f);
    EXPECT_NEAR(20.0f * std::log10(limiter.ceiling()), -1.5f, 1e-4f);
    EXPECT_GT(limiter.limitedFrames(), 4800);
    EXPECT_GT(limiter.inputOvers(), 1000);
    // A second and a half later the bed is back at its own level.
    EXPECT_NEAR(Peak(out, 2 * 88000), 0.3f, 0.003f);
}

TEST(MasterLimiter, NonNumbersAreSilenced) {
    std::vector<float> s(2 * 200, 0.1f);
    s[100] = std::nanf("");
    s[101] = INFINITY;
    MasterLimiter limiter(48000);
    limiter.Process(s.data(), 200);
    for (float v : s)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(limiter.limitedFrames(), 0);
}
