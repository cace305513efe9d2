// The sound synthesiser, run as the build runs it.

#include "engine/audio/AudioClip.h"
#include "tests/support/EngineTest.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

using SynthRun = testing_support::ToolRun;

SynthRun Synth(const std::string& arguments) {
    return testing_support::RunTool("tools/pawbolt_synth", arguments);
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// tool opens the file.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

} // namespace

// Each case must fail with exit code 1, name the recipe's path and contain the expected text. The
// text is searched for rather than compared whole, so the wording around it can change freely.
TEST(Recipe, BadRecipesAreRefusedNamingTheFileAndTheField) {
    testing_support::TempDir dir;
    struct Case {
        const char* label;
        const char* recipe;
        const char* expected;
    };
    // Some limits follow from arithmetic. The highest frequency, 19845, is 0.45 of the 44100 Hz
    // output rate, a little under the Nyquist limit of 22050. Two bars hold 8 beats, which a
    // 3-beat pattern cannot fill evenly. One bar at tempo 240 lasts 1 s and an echo of 0.75 beats
    // comes every 0.1875 s, so five repeats fit, and at feedback 0.8 they still leave about a
    // third of the level.
    const Case cases[] = {
        {"misspelt",
         R"({"length": 0.2, "layers": [{"wave": "sine", "freq": 440, "length": 0.1, "gian": -3}]})",
         "layers[0].gian: is not a known field"},
        {"no wave", R"({"length": 0.2, "layers": [{"freq": 440, "length": 0.1}]})",
         "layers[0].wave: is required"},
        {"bad wave", R"({"length": 0.2, "layers": [{"wave": "sinus", "freq": 440, "length": 0.1}]})",
         "'sinus' is not one of sine, triangle"},
        {"too loud",
         R"({"length": 0.2, "level": {"peak": -0.5}, "layers": [{"wave": "sine", "freq": 440, "length": 0.1}]})",
         "level.peak: must be between -24 and -1.5"},
        {"above nyquist", R"({"length": 0.2, "layers": [{"wave": "sine", "freq": 30000, "length": 0.1}]})",
         "layers[0].freq: must be between 1 and 19845"},
        {"clicking points",
         R"({"length": 0.2, "layers": [{"wave": "sine", "freq": 440, "envelope": {"points": [[0, 0], [0.1, 1]]}}]})",
         "must start and end at level 0"},
        {"gliding loop",
         R"({"loop": true, "length": 1, "layers": [{"wave": "sine", "freq": 440, "freqEnd": 880}]})",
         "cannot glide"},
        {"bad note", R"({"tempo": 120, "bars": 1, "instruments": {"i": {"layers": [{"wave": "sine"}]}},
            "tracks": [{"instrument": "i", "notes": "H4:4"}]})",
         "tracks[0].notes: 'H4:4': 'H4' is not a note name"},
        {"uneven pattern", R"({"tempo": 120, "bars": 2, "instruments": {"i": {"layers": [{"wave": "sine"}]}},
            "tracks": [{"instrument": "i", "notes": "C4:3"}]})",
         "tracks[0]: its pattern lasts 3 beats, which does not divide the 8 beats of 2 bars"},
        {"unknown instrument",
         R"({"tempo": 120, "bars": 1, "tracks": [{"instrument": "tuba", "notes": "C4:4"}]})",
         "tracks[0].instrument: 'tuba' is not defined"},
        {"pitchless hit", R"({"tempo": 120, "bars": 1, "instruments": {"i": {"layers": [{"wave": "sine"}]}},
            "tracks": [{"instrument": "i", "notes": "x:4"}]})",
         "a hit 'x' has no pitch"},
        {"echo outlasting the loop",
         R"({"loop": true, "tempo": 240, "bars": 1, "delay": {"beats": 0.75, "feedback": 0.8},
            "instruments": {"i": {"layers": [{"wave": "sine", "envelope": {"sustain": 0}}]}},
            "tracks": [{"instrument": "i", "notes": "C4:4"}]})",
         "delay: its echoes outlast the loop"},
        {"not json", R"({"length": 0.2, )", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share both file names. Writing the recipe replaces the one before it, and
        // since no case may leave a bad.wav, a file found there comes from the current case or an
        // earlier failed one.
        const auto recipe = dir / "bad.json";
        Write(recipe, c.recipe);
        const SynthRun run = Synth("--out " + (dir / "bad.wav").string() + " " + recipe.string());
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(recipe.string()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(dir / "bad.wav")); // nothing half-written is left
    }
}

TEST(Recipe, OneShotRendersItsLengthAtItsPeakWithSilentEnds) {
    testing_support::TempDir dir;
    // With no attack or release and full sustain, the envelope shapes nothing, so the peak and the
    // ends show what the renderer itself does.
    Write(dir / "blip.json", R"({"length": 0.25, "level": {"peak": -6},
        "layers": [{"wave": "saw", "freq": 300, "length": 0.25, "envelope": {"attack": 0, "sustain": 1, "release": 0}}]})");
    const SynthRun run = Synth("--out " + (dir / "blip.wav").string() + " " + (dir / "blip.json").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    auto clip = engine::AudioClip::LoadWav(dir / "blip.wav");
    ASSERT_TRUE(clip.ok()) << clip.error();
    const engine::AudioClip& c = *clip.value();
    // A quarter of a second at 44100 Hz is 11025 samples; the length must not grow or shrink by
    // even one.
    EXPECT_EQ(c.samples(), static_cast<std::size_t>(0.25 * 44100));
    int peak = 0;
    for (std::int16_t s : c.data())
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    // A peak of -6 dBFS is about 16422 of 32767, and the tolerance of 0.05 dB allows roughly 95
    // steps either way.
    EXPECT_NEAR(20.0 * std::log10(peak / 32767.0), -6.0, 0.05);
    // The saw starts and stops at full level; the edge fades still bring both ends to 0.
    EXPECT_EQ(c.data().front(), 0);
    EXPECT_LE(std::abs(static_cast<int>(c.data().back())), 1);
}

// At tempo 150 a beat lasts 0.4 s, so two bars make a loop of 3.2 s. The lead's notes add up to 1
// + 1 + 1.5 + 4.5 = 8 beats and fill it once, while the hat's pattern lasts one beat and repeats
// eight times.
TEST(Recipe, LoopsRepeatExactly) {
    testing_support::TempDir dir;
    // Notes ringing over the end, reverb, echo, vibrato and noise: all must wrap seamlessly.
    Write(dir / "tune.json", R"({"channels": 2, "loop": true, "tempo": 150, "bars": 2,
        "reverb": {"decay": 1.5, "mix": 0.4}, "delay": {"beats": 0.75, "feedback": 0.3},
        "instruments": {
          "lead": {"layers": [{"wave": "pulse", "duty": 0.3, "vibrato": {"rate": 5.5, "depth": 0.3},
                               "envelope": {"attack": 0.01, "decay": 0.2, "sustain": 0.6, "release": 0.4}}]},
          "hat": {"layers": [{"wave": "noise", "filter": {"type": "highpass", "cutoff": 7000},
                              "envelope": {"attack": 0.001, "decay": 0.05, "sustain": 0}}]}},
        "tracks": [
          {"instrument": "lead", "pan": -0.3, "reverb": 0.5, "delay": 0.4, "notes": "C5:1 E5:1 G5:1.5 B5:4.5"},
          {"instrument": "hat", "pan": 0.4, "notes": "x:0.5 x:0.5:0.5"}]})");
    // The shipped recipes are read from the source tree, so an edit that stops one of them looping
    // cleanly fails this test too.
    const std::string shipped = (testing_support::SourceDir() / "assets/sounds").string();
    for (const std::string& recipe : {(dir / "tune.json").string(), shipped + "/boost_active.json",
                                      shipped + "/magnet_active.json", shipped + "/truck_riding.json"}) {
        SCOPED_TRACE(recipe);
        // No output file is named: the exit code and the printed difference are all that this test
        // goes by.
        const SynthRun run = Synth("--check-loop " + recipe);
        // Exit 0: the kept pass and the next differ by less than one 16-bit step.
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // Matching up to "0." accepts any difference below 1, such as 0.37, without tying the test
        // to an exact figure.
        EXPECT_NE(run.output.find("differs from its next pass by 0."), std::string::npos) << run.output;
    }
}
