// The mix checker, run as a person or a script runs it, on files made here.

#include "engine/io/Json.h"
#include "tests/engine/audio/WavFile.h"
#include "tests/support/EngineTest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <string>

namespace {

using CheckRun = testing_support::ToolRun;

CheckRun MixCheck(const std::string& arguments) {
    return testing_support::RunTool("tools/pawbolt_mixcheck", arguments);
}

/// Writes 16-bit stereo frames (left, right interleaved, full scale 1).
void WriteStereo(const std::filesystem::path& file, const std::vector<float>& samples, std::uint32_t rate) {
    // Scaling by 32767 keeps both ends symmetrical: 1.0 becomes 32767 and -1.0 becomes -32767. The
    // clamp comes first because a larger value would wrap round in the 16-bit cast.
    std::vector<std::uint8_t> bytes;
    for (float v : samples)
        audio_test::Put16(bytes, static_cast<std::uint16_t>(static_cast<std::int16_t>(
                                     std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    audio_test::WavFormat format;
    format.channels = 2;
    format.rate = rate;
    const auto wav = audio_test::MakeWav(format, bytes);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
}

// Returns interleaved stereo with the same value in both channels. The level is that of the sine's
// peak, not its RMS: -23 dBFS gives an amplitude of about 0.0708.
std::vector<float> Sine(double hz, double dbfs, double seconds, int rate) {
    const double amplitude = std::pow(10.0, dbfs / 20.0);
    std::vector<float> s(2 * static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < s.size() / 2; ++i)
        s[2 * i] = s[2 * i + 1] = static_cast<float>(
            amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
    return s;
}

// The output also holds standard error, so a stray message there makes the parse fail and the test
// with it.
engine::Json Json(const CheckRun& run) {
    auto parsed = engine::ParseJson(run.output);
    EXPECT_TRUE(parsed.ok()) << run.output;
    return parsed.ok() ? parsed.value() : engine::Json::object();
}

} // namespace

// The two readings agree because three offsets cancel. A sine's mean square lies 3.01 dB below its
// peak, summing two equal channels adds 3.01 dB back, and the K-weighting's gain of about 0.69 dB
// near 1 kHz makes up for the -0.691 in the loudness formula.
TEST(MixCheck, AStereoSineAtMinus23DbfsReadsMinus23LufsAtAnyRate) {
    testing_support::TempDir dir;
    for (int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        const auto file = dir / ("sine" + std::to_string(rate) + ".wav");
        WriteStereo(file, Sine(1000.0, -23.0, 20.0, rate), static_cast<std::uint32_t>(rate));
        const CheckRun run = MixCheck("--json " + file.string());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const engine::Json j = Json(run);
        EXPECT_NEAR(j["integratedLufs"].get<double>(), -23.0, 0.1);
        EXPECT_NEAR(j["peakDbfs"].get<double>(), -23.0, 0.01);
        EXPECT_NEAR(j["seconds"].get<double>(), 20.0, 1e-9);
        EXPECT_EQ(j["clippedSamples"], 0);
        EXPECT_TRUE(j["silenceGaps"].empty());
    }
}

TEST(MixCheck, ClippedSamplesGapsAndTheVoiceLogAreReportedAndChecksFail) {
    testing_support::TempDir dir;
    // 1 s of tone, 1.5 s of silence, 1 s of tone with three samples at full scale.
    std::vector<float> s = Sine(440.0, -12.0, 1.0, 48000);
    // 72000 frames of two samples are 1.5 s at 48 kHz, so the silence runs from 1.0 to 2.5 s.
    s.resize(s.size() + 2 * 72000, 0.0f);
    const std::vector<float> tail = Sine(440.0, -12.0, 1.0, 48000);
    s.insert(s.end(), tail.begin(), tail.end());
    // Frames 130000 and 140000 lie in the second tone, which covers frames 120000 to 167999. The
    // first is clipped in both channels and the second only in the left, so a count of 3 shows
    // that samples are counted, not frames.
    s[2 * 130000] = 1.0f;
    s[2 * 130000 + 1] = -1.0f;
    s[2 * 140000] = 1.0f;
    const auto file = dir / "run.wav";
    WriteStereo(file, s, 48000);
    // The command line names only the WAV file; the tool has to find this log beside it by the
    // shared stem "run". The "end" and "playing" rows carry the energies 0.25 and 0.5, which make
    // the 0.75 expected below.
    std::ofstream(dir / "run.voices.csv") << "frame,time,event,voice,sound,group,clip,gain,energy\n"
                                             "0,0.000000,start,1,Tone,Master/SFX,tone,0.8,0\n"
                                             "60,1.000000,end,1,Tone,Master/SFX,tone,0.8,0.25\n"
                                             "150,2.500000,start,1,Tone,Master/SFX,tone,0.8,0\n"
                                             "210,3.500000,playing,1,Tone,Master/SFX,tone,0.8,0.5\n";

    // Samples at full scale break both limits at once: --no-clip allows none, and a peak of about
    // 0 dBFS is above -1. Exit code 3 means that a check failed, unlike the 1 given for unreadable
    // files.
    const CheckRun run = MixCheck("--json --no-clip --max-peak -1 " + file.string());
    EXPECT_EQ(run.exitCode, 3) << run.output;
    const engine::Json j = Json(run);
    EXPECT_EQ(j["clippedSamples"], 3);
    ASSERT_EQ(j["silenceGaps"].size(), 1u) << run.output;
    // Silence is measured in 50 ms windows, so an edge may be off by up to one window; the extra 1
    // ms leaves room for rounding.
    EXPECT_NEAR(j["silenceGaps"][0]["start"].get<double>(), 1.0, 0.051);
    EXPECT_NEAR(j["silenceGaps"][0]["end"].get<double>(), 2.5, 0.051);
    ASSERT_EQ(j["starts"].size(), 2u);
    EXPECT_EQ(j["starts"][1]["sound"], "Tone");
    EXPECT_NEAR(j["starts"][1]["time"].get<double>(), 2.5, 1e-9);
    EXPECT_NEAR(j["energyByGroup"]["Master/SFX"].get<double>(), 0.75, 1e-9);
    EXPECT_EQ(j["failures"].size(), 2u); // the clipped samples and the peak

    const CheckRun text = MixCheck(file.string());
    EXPECT_EQ(text.exitCode, 0) << text.output; // no checks asked for
    EXPECT_NE(text.output.find("clipped samples:           3\n"), std::string::npos) << text.output;
}

TEST(MixCheck, FilesItCannotReadAreErrorsNamingThem) {
    testing_support::TempDir dir;
    const auto notWav = dir / "notes.wav";
    std::ofstream(notWav) << "not a sound";
    CheckRun run = MixCheck(notWav.string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(notWav.string() + ": not a RIFF/WAVE file"), std::string::npos) << run.output;

    const auto file = dir / "run.wav";
    WriteStereo(file, Sine(440.0, -12.0, 0.5, 48000), 48000);
    std::ofstream(dir / "run.voices.csv")
        << "frame,time,event,voice,sound,group,clip,gain,energy\n0,zero,start\n";
    run = MixCheck(file.string());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("run.voices.csv line 2: 3 fields, expected 9"), std::string::npos)
        << run.output;
}
