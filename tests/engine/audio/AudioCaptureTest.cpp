// The null back end's mix, captured to a file: length by the game clock, gains, pitch, mixer
// groups, pause, loops and the voice log.

#include "engine/audio/AudioCapture.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MasterLimiter.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "tests/engine/audio/AudioModuleTest.h"
#include "tests/support/EngineTest.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <numbers>
#include <sstream>

using namespace engine;

namespace {

constexpr int kRate = 48000;
constexpr int kLatency = MasterLimiter::latency();

class AudioCaptureTest : public audio_test::AudioModuleTest {
protected:
    /// Starts capturing to a file of the test's folder.
    void StartCapture(const std::string& name = "mix.wav") {
        file = _dataDir / name;
        AudioCaptureOptions options;
        options.file = file;
        auto capture = AudioCapture::Open(options);
        ASSERT_TRUE(capture.ok()) << capture.error();
        auto backend = std::make_unique<NullAudioBackend>();
        backend->SetCapture(std::move(capture.value()));
        AudioSystem::SetBackend(std::move(backend));
    }
    NullAudioBackend& Backend() { return dynamic_cast<NullAudioBackend&>(AudioSystem::backend()); }

    /// Finishes the capture and reads it back (left, right interleaved, full scale 1).
    std::vector<float> Finish() {
        EXPECT_TRUE(Backend().FinishCapture());
        auto clip = AudioClip::LoadWav(file);
        EXPECT_TRUE(clip.ok()) << clip.error();
        if (!clip.ok())
            return {};
        EXPECT_EQ(clip.value()->frequency(), kRate);
        EXPECT_EQ(clip.value()->channels(), 2);
        std::vector<float> out;
        for (std::int16_t s : clip.value()->data())
            out.push_back(s / 32767.0f);
        return out;
    }
    std::string VoiceLog() const {
        std::ifstream in(AudioCapture::VoiceLogPath(file));
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    static std::shared_ptr<const AudioClip> Clip(std::vector<float> samples, int rate,
                                                 const std::string& name, int channels = 1) {
        return AudioClip::Create(name, samples, channels, rate).value();
    }
    static std::shared_ptr<const AudioClip> Constant(float value, double seconds, int rate = kRate) {
        return Clip(std::vector<float>(static_cast<std::size_t>(seconds * rate), value), rate, "dc");
    }
    static std::shared_ptr<const AudioClip> Sine(double hz, double seconds, int rate,
                                                 float amplitude = 0.5f) {
        std::vector<float> s(static_cast<std::size_t>(seconds * rate));
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * i / rate));
        return Clip(s, rate, "sine");
    }
    AudioSource& Voice(std::shared_ptr<const AudioClip> clip, const std::string& sound = "") {
        auto* source = GameObject::Create("Voice")->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        source->SetSoundName(sound);
        return *source;
    }
    /// The left channel at output frame `frame` of the mix (the file lags it by the limiter).
    static float Left(const std::vector<float>& mix, std::int64_t frame) {
        return mix[static_cast<std::size_t>(2 * (frame + kLatency))];
    }

    std::filesystem::path file;
};

TEST_F(AudioCaptureTest, NFramesMakeNSixtiethsOfASecondAndTheSameRunTheSameBytes) {
    std::vector<std::string> runs;
    for (int run = 0; run < 2; ++run) {
        StartCapture("run" + std::to_string(run) + ".wav");
        AudioSource& voice = Voice(Sine(441.0, 0.7, 44100), "Tone");
        voice.SetPitch(1.3f);
        Application::RunFrames(10);
        voice.Play();
        Application::RunFrames(80);
        const std::vector<float> mix = Finish();
        EXPECT_EQ(mix.size(), 2u * 90 * 800); // 90 frames of 1/60 s at 48 kHz
        std::ifstream in(file, std::ios::binary);
        runs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Started in frame 10: silent before it, sounding after it.
        EXPECT_EQ(*std::max_element(mix.begin(), mix.begin() + 2 * (10 * 800 + kLatency)), 0.0f);
        EXPECT_GT(*std::max_element(mix.begin() + 2 * (10 * 800 + kLatency), mix.end()), 0.25f);
        const std::string log = VoiceLog();
        if (run == 0) { // the second run starts later on the clock
            EXPECT_NE(log.find("10,0.166667,start,"), std::string::npos) << log;
        }
        EXPECT_NE(log.find(",Tone,,sine,"), std::string::npos) << log;
        GameObject::DestroyImmediate(&voice.gameObject());
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(AudioCaptureTest, VolumeGroupDecibelsAndCentringSetTheLevel) {
    auto mixer = AudioMixer::FromJson(ParseJson(R"({"groups": [{"name": "Master", "path": "Master"},
        {"name": "SFX", "path": "Master/SFX", "volume": -6}]})")
                                          .value(),
                                      "test")
                     .value();
    StartCapture();
    AudioSource& mono = Voice(Constant(0.5f, 2.0));
    mono.SetVolume(0.5f);
    mono.SetOutputAudioMixerGroup(mixer->FindMatchingGroups("SFX").front());
    mono.Play();
    Application::RunFrames(30);
    ASSERT_TRUE(mixer->SetFloat("volumeMaster", -80.0f)); // the whole mix off at frame 30
    Application::RunFrames(30);
    const std::vector<float> mix = Finish();
    const float expected = 0.5f * 0.5f * std::pow(10.0f, -6.0f / 20.0f) * NullAudioBackend::MONO_CENTRE_GAIN;
    EXPECT_NEAR(Left(mix, 12000), expected, 2e-4f);
    EXPECT_NEAR(mix[2 * (12000 + kLatency) + 1], expected, 2e-4f); // both sides alike
    EXPECT_EQ(Left(mix, 40000), 0.0f);                             // glided down and silent
}

TEST_F(AudioCaptureTest, AVolumeStepGlidesOverFiveMillisecondsAndAFadeFollowsItsFrames) {
    StartCapture();
    AudioSource& voice = Voice(Constant(0.5f, 3.0));
    voice.Play();
    Application::RunFrames(30);
    voice.SetVolume(0.0f); // a cut at 0.5 s
    Application::RunFrames(30);
    for (int i = 1; i <= 60; ++i) { // a fade in, a step a frame, as the sound system sets it
        voice.SetVolume(static_cast<float>(i) / 60.0f);
        Application::RunFrame();
    }
    const std::vector<float> mix = Finish();
    const float full = 0.5f * NullAudioBackend::MONO_CENTRE_GAIN;
    float steepest = 0.0f;
    for (std::int64_t k = 1; k + kLatency < static_cast<std::int64_t>(mix.size() / 2); ++k)
        steepest = std::max(steepest, std::abs(Left(mix, k) - Left(mix, k - 1)));
    EXPECT_LE(steepest, full / 256.0f * 1.05f + 2e-5f);      // never a jump: at most full scale in 256 frames
    EXPECT_NEAR(Left(mix, 24000 + 128), full * 0.5f, 2e-3f); // half way down the glide
    EXPECT_EQ(Left(mix, 24000 + 300), 0.0f);
    EXPECT_NEAR(Left(mix, 48000 + 30 * 800), full * 30.0f / 60.0f, 0.01f); // half way up the fade
}

TEST_F(AudioCaptureTest, PitchResamplesAndEndsTheClipSooner) {
    StartCapture();
    // A 1 s ramp at 24 kHz played at pitch 2 is read one clip frame per output frame at 48 kHz,
    // and ends after 0.5 s.
    std::vector<float> ramp(24000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.9f * static_cast<float>(i) / ramp.size();
    AudioSource& voice = Voice(Clip(ramp, 24000, "ramp"), "Ramp");
    voice.SetPitch(2.0f);
    voice.Play();
    Application::RunFrames(40);
    const std::vector<float> mix = Finish();
    const float centre = NullAudioBackend::MONO_CENTRE_GAIN;
    // Output frame k reads clip frame k (24 kHz x 2 / 48 kHz = 1 clip frame per output frame).
    EXPECT_NEAR(Left(mix, 6000), 0.9f * 6000.0f / 24000.0f * centre, 2e-4f);
    EXPECT_GT(Left(mix, 23990), 0.5f);
    EXPECT_EQ(Left(mix, 24010), 0.0f);
    EXPECT_NE(VoiceLog().find("0.500000,end,"), std::string::npos) << VoiceLog();
}

TEST_F(AudioCaptureTest, PausedVoicesAreSilentAndResumeWhereTheyStopped) {
    StartCapture();
    std::vector<float> ramp(2 * kRate);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0.9f * static_cast<float>(i) / ramp.size();
    AudioSource& voice = Voice(Clip(ramp, kRate, "ramp"));
    voice.Play();
    Application::RunFrames(30); // 24000 frames in
    voice.Pause();
    Application::RunFrames(30);
    EXPECT_TRUE(voice.isPaused());
    voice.UnPause();
    Application::RunFrames(30);
    const std::vector<float> mix = Finish();
    const float centre = NullAudioBackend::MONO_CENTRE_GAIN;
    for (std::int64_t k : {24100, 30000, 47900})
        EXPECT_EQ(Left(mix, k), 0.0f) << "paused, frame " << k;
    // Resumed at output frame 48000, the ramp goes on from clip frame 24000.
    for (std::int64_t k : {0, 100, 20000})
        EXPECT_NEAR(Left(mix, 48000 + k), 0.9f * (24000.0f + k) / ramp.size() * centre, 2e-4f) << k;
    const std::string log = VoiceLog();
    EXPECT_NE(log.find("0.500000,pause,"), std::string::npos) << log;
    EXPECT_NE(log.find("1.000000,resume,"), std::string::npos) << log;
}

/// The largest step from one output sample to the next within `radius` frames of `frame`,
/// against the largest anywhere else in the sounding part.
std::pair<float, float> StepsAround(const std::vector<float>& mix, std::int64_t frame, int radius,
                                    std::int64_t from, std::int64_t to) {
    float near = 0.0f, elsewhere = 0.0f;
    for (std::int64_t k = from + 1; k < to; ++k) {
        const float step =
            std::abs(mix[static_cast<std::size_t>(2 * k)] - mix[static_cast<std::size_t>(2 * (k - 1))]);
        (std::abs(k - frame) <= radius ? near : elsewhere) =
            std::max(std::abs(k - frame) <= radius ? near : elsewhere, step);
    }
    return {near, elsewhere};
}

TEST_F(AudioCaptureTest, ALoopWrapsWithoutASeamAndABrokenLoopShowsIts) {
    struct Case {
        const char* label;
        double hz; // over a 0.5 s clip at 44.1 kHz: whole cycles wrap cleanly, a quarter left over jumps
        bool seamless;
    };
    for (const Case c :
         {Case{"whole cycles", 440.0, true}, Case{"a quarter cycle left over", 440.5, false}}) {
        SCOPED_TRACE(c.label);
        StartCapture(std::string(c.label) + ".wav");
        AudioSource& voice = Voice(Sine(c.hz, 0.5, 44100));
        voice.SetLoop(true);
        voice.Play();
        Application::RunFrames(45);
        const std::vector<float> mix = Finish();
        // The wrap is 0.5 s in; the file lags by the limiter.
        const auto [atWrap, elsewhere] = StepsAround(mix, 24000 + kLatency, 3, 1000, 36000);
        if (c.seamless) {
            EXPECT_LE(atWrap, elsewhere * 1.02f);
            // Over the wrap the tone goes on as one sine, read between the clip's samples as
            // anywhere else (16-bit steps and interpolation error only, 3e-5 here; reading
            // past the seam as silence would make it 9e-5).
            float worst = 0.0f;
            for (std::int64_t k = 1000; k < 36000 - kLatency; ++k) {
                const double ideal = 0.5 * NullAudioBackend::MONO_CENTRE_GAIN *
                                     std::sin(2.0 * std::numbers::pi * c.hz * k / kRate);
                worst = std::max(worst, static_cast<float>(std::abs(Left(mix, k) - ideal)));
            }
            EXPECT_LT(worst, 6e-5f);
        } else {
            EXPECT_GT(atWrap, elsewhere * 2.0f);
        }
        GameObject::DestroyImmediate(&voice.gameObject());
    }
}

TEST_F(AudioCaptureTest, AFileThatCannotBeWrittenIsAnErrorNamingIt) {
    AudioCaptureOptions options;
    options.file = _dataDir / "no_such_folder" / "mix.wav";
    auto capture = AudioCapture::Open(options);
    ASSERT_FALSE(capture.ok());
    EXPECT_NE(capture.error().find(options.file.string()), std::string::npos) << capture.error();
}

} // namespace
