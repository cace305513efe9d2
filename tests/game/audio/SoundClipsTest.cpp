/*
 * Measures the clips that SoundClips::Load returns and holds them to limits on level, length and
 * ends. Recipes reads the JSON files in assets/sounds for a name, a loop flag and a channel count;
 * the first test loads the clip of that name, and Measure turns its samples into Figures to
 * compare. Which limits apply depends on the recipe: one-shot, stereo loop or mono loop. The
 * second test covers refused names, missing files and the sharing of loaded clips.
 */
#include "game/audio/SoundClips.h"

#include "engine/audio/AudioClip.h"
#include "engine/io/Json.h"
#include "tests/support/EngineTest.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

using Zorv::Audio::SoundClips;

namespace {

class SoundClipsTest : public testing_support::EngineTest {};

// Levels are in dB relative to full scale. The peak and overall RMS come from the samples of all
// channels, while the ends, steps and 50 ms windows come from the mono mix.
struct Figures {
    double peakDb = 0.0;
    double rmsDb = 0.0;
    double seconds = 0.0;
    double first = 0.0, last = 0.0;          // mono mix, full scale 1
    double seamStep = 0.0;                   // last sample to first, as a loop plays it
    double largeStep = 0.0;                  // 99.9th percentile of the clip's own sample steps
    double headRmsDb = 0.0, tailRmsDb = 0.0; // the first and last 50 ms
};

// The floor of 1e-9 turns silence into -180 dB, since the logarithm of zero would be minus
// infinity.
double Db(double v) { return 20.0 * std::log10(std::max(v, 1e-9)); }

// Needs a clip of at least 50 ms, because the head and tail windows each read that many samples
// from the mono mix.
Figures Measure(const engine::AudioClip& clip) {
    Figures f;
    const auto data = clip.data();
    const int ch = clip.channels();
    const std::size_t n = clip.samples();
    std::vector<double> mono(n);
    double peak = 0.0, sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double m = 0.0;
        for (int c = 0; c < ch; ++c) {
            // Samples are interleaved, so channel c of frame i sits at i * ch + c. Dividing by
            // 32768 brings the 16-bit range to -1 up to 1.
            const double s = data[i * ch + c] / 32768.0;
            peak = std::max(peak, std::abs(s));
            sum += s * s;
            m += s / ch;
        }
        mono[i] = m;
    }
    f.peakDb = Db(peak);
    f.rmsDb = Db(std::sqrt(sum / static_cast<double>(data.size())));
    f.seconds = clip.length();
    f.first = mono.front();
    f.last = mono.back();
    f.seamStep = std::abs(mono.front() - mono.back());
    std::vector<double> steps(n - 1);
    for (std::size_t i = 1; i < n; ++i)
        steps[i - 1] = std::abs(mono[i] - mono[i - 1]);
    // A partial sort is enough to put the wanted rank in place. One second at 44100 Hz has 44099
    // steps, so index 44054 is read and 44 steps rank above it; a few stray jumps therefore do not
    // set the figure.
    std::nth_element(steps.begin(), steps.begin() + static_cast<long>(steps.size() * 999 / 1000),
                     steps.end());
    f.largeStep = steps[steps.size() * 999 / 1000];
    const std::size_t window = static_cast<std::size_t>(0.05 * clip.frequency());
    auto rms = [&](std::size_t from) {
        double s = 0.0;
        for (std::size_t i = from; i < from + window; ++i)
            s += mono[i] * mono[i];
        return Db(std::sqrt(s / window));
    };
    f.headRmsDb = rms(0);
    f.tailRmsDb = rms(n - window);
    return f;
}

// The defaults match those in Recipes: a file without the fields counts as a mono one-shot.
struct Recipe {
    std::string name;
    bool loop = false;
    int channels = 1;
};

std::vector<Recipe> Recipes() {
    std::vector<Recipe> out;
    for (const auto& entry :
         std::filesystem::directory_iterator(testing_support::SourceDir() / "assets/sounds")) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        auto j = engine::ParseJson(text.str());
        // A file that does not parse fails the test but is skipped, so the remaining recipes are
        // still checked.
        EXPECT_TRUE(j.ok()) << entry.path();
        if (!j.ok())
            continue;
        out.push_back(
            {entry.path().stem().string(), j.value().value("loop", false), j.value().value("channels", 1)});
    }
    // Directory iteration has no fixed order; sorting makes the test visit clips in the same order
    // on each run.
    std::sort(out.begin(), out.end(), [](const Recipe& a, const Recipe& b) { return a.name < b.name; });
    return out;
}

} // namespace

TEST_F(SoundClipsTest, EveryRecipeRendersAFinishedSoundAtASafeLevel) {
    const std::vector<Recipe> recipes = Recipes();
    ASSERT_GE(recipes.size(), 27u);
    int music = 0;
    for (const Recipe& r : recipes) {
        SCOPED_TRACE(r.name);
        auto clip = SoundClips::Load(r.name);
        ASSERT_TRUE(clip.ok()) << clip.error();
        const engine::AudioClip& c = *clip.value();
        EXPECT_EQ(c.channels(), r.channels);
        EXPECT_EQ(c.frequency(), 44100);
        const Figures f = Measure(c);
        EXPECT_LT(f.peakDb, -1.0);  // headroom: never near clipping
        EXPECT_GT(f.peakDb, -12.0); // and not so quiet that the table must boost it
        EXPECT_GT(f.rmsDb, -32.0);
        EXPECT_LT(f.rmsDb, -8.0);
        if (!r.loop) {
            EXPECT_GE(f.seconds, 0.05);
            EXPECT_LE(f.seconds, 2.0);
            // Faded ends: no click when it starts or stops.
            EXPECT_LT(std::abs(f.first), 1e-3);
            EXPECT_LT(std::abs(f.last), 1e-3);
        } else if (r.channels == 2) {
            // Stereo loops are counted as music here, and the count is checked after the loop.
            ++music;
            EXPECT_GE(f.seconds, 20.0);
            EXPECT_LE(f.seconds, 40.0);
        } else {
            EXPECT_GE(f.seconds, 1.0);
            EXPECT_LE(f.seconds, 10.0);
        }
        if (r.loop) {
            // The wrap from the last sample to the first is no bigger a step than the sound
            // itself takes, and neither end fades away (a faded loop dips at every wrap).
            EXPECT_LE(f.seamStep, 1.5 * f.largeStep + 1e-4);
            EXPECT_GT(f.headRmsDb, f.rmsDb - 25.0);
            EXPECT_GT(f.tailRmsDb, f.rmsDb - 25.0);
            if (r.channels == 1) { // the effect loops are steady sounds
                EXPECT_NEAR(f.headRmsDb, f.tailRmsDb, 6.0);
            }
        }
    }
    EXPECT_EQ(music, 3);
}

TEST_F(SoundClipsTest, NamesArePlainAndMissingClipsNameTheirFile) {
    auto outside = SoundClips::Load("../mixer");
    ASSERT_FALSE(outside.ok());
    EXPECT_NE(outside.error().find("only letters, digits"), std::string::npos) << outside.error();
    auto missing = SoundClips::Load("no_such_sound");
    ASSERT_FALSE(missing.ok());
    // The message must hold the full path that was looked for, not just the name.
    EXPECT_NE(missing.error().find((SoundClips::Directory() / "no_such_sound.wav").string()),
              std::string::npos)
        << missing.error();

    // A clip is read once and shared.
    auto a = SoundClips::Load("jump");
    auto b = SoundClips::Load("jump");
    ASSERT_TRUE(a.ok() && b.ok());
    // Compares the two handles rather than the samples, so a second read into a new clip would
    // fail.
    EXPECT_EQ(a.value(), b.value());
}
