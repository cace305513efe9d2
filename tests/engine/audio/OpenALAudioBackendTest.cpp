/*
 * Runs the OpenAL back end against real time, and checks that the audio module picks it when a
 * headless run asks for sound. The back end tests drive voices directly by id, sleeping or polling
 * because the mixing goes on outside the test's control. The module tests change process-wide
 * settings, so they put the device flag back afterwards.
 */
#include "engine/audio/OpenALAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSystem.h"
#include "tests/support/EngineTest.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;

namespace {

using namespace std::chrono_literals;

/// OpenAL Soft's own "null" output device mixes in real time into nothing, so the OpenAL back end
/// runs for real on a machine without a sound card.
class OpenALAudioBackendTest : public ::testing::Test {
protected:
    // Has to be set before the first Open; the last argument replaces any value already in the
    // environment.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    void SetUp() override {
        auto opened = OpenALAudioBackend::Open();
        // Skipping in SetUp also keeps the test body from running, so the bodies can use _backend
        // without checking it.
        if (!opened.ok())
            GTEST_SKIP() << "OpenAL Soft's null output did not open: " << opened.error();
        _backend = std::move(opened.value());
    }

    static std::shared_ptr<const AudioClip> Clip(double seconds) {
        // At 8000 samples per second a 0.25 s clip has 2000 mono samples.
        return AudioClip::Create("tone", std::vector<float>(static_cast<std::size_t>(seconds * 8000), 0.2f),
                                 1, 8000)
            .value();
    }

    /// Waits (real time) until the voice reaches the state; false after the timeout.
    bool WaitFor(VoiceId voice, VoiceState state, std::chrono::milliseconds timeout) {
        // A steady clock keeps the timeout right even if the system time is changed meanwhile.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (_backend->State(voice) == state)
                return true;
            std::this_thread::sleep_for(5ms);
        }
        // One last look, since the state may have been reached during the final sleep.
        return _backend->State(voice) == state;
    }

    std::unique_ptr<OpenALAudioBackend> _backend;
};

TEST_F(OpenALAudioBackendTest, PlaysPausesResumesAndEndsAClip) {
    const VoiceId voice = _backend->CreateVoice();
    ASSERT_NE(voice, 0u);
    _backend->Play(voice); // no clip yet: nothing to play
    EXPECT_EQ(_backend->State(voice), VoiceState::Stopped);

    _backend->SetClip(voice, Clip(0.25));
    _backend->SetGain(voice, 0.5f);
    _backend->Play(voice);
    EXPECT_EQ(_backend->State(voice), VoiceState::Playing);
    std::this_thread::sleep_for(60ms);
    _backend->Pause(voice);
    EXPECT_EQ(_backend->State(voice), VoiceState::Paused);
    const double pausedAt = _backend->Time(voice);
    // Real time goes on during this sleep, so an unchanged position shows that the pause holds the
    // voice still.
    std::this_thread::sleep_for(60ms);
    EXPECT_DOUBLE_EQ(_backend->Time(voice), pausedAt);
    _backend->Resume(voice);
    EXPECT_EQ(_backend->State(voice), VoiceState::Playing);
    // Less than 0.25 s of the clip remains; the long limit only allows for a slow machine.
    EXPECT_TRUE(WaitFor(voice, VoiceState::Stopped, 2000ms));
    _backend->Update();
}

TEST_F(OpenALAudioBackendTest, ALoopingVoiceOutlastsItsClipAndStopRewinds) {
    const VoiceId looping = _backend->CreateVoice();
    const VoiceId once = _backend->CreateVoice();
    ASSERT_NE(looping, 0u);
    ASSERT_NE(once, 0u);
    auto clip = Clip(0.05); // one buffer for both voices
    _backend->SetClip(looping, clip);
    _backend->SetClip(once, clip);
    _backend->SetLoop(looping, true);
    _backend->Play(looping);
    _backend->Play(once);
    EXPECT_TRUE(WaitFor(once, VoiceState::Stopped, 2000ms));
    // By now the other voice has ended, and this adds two more lengths of the 0.05 s clip, so only
    // looping can explain a voice that still plays.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(_backend->State(looping), VoiceState::Playing);
    _backend->Stop(looping);
    EXPECT_EQ(_backend->State(looping), VoiceState::Stopped);
    EXPECT_DOUBLE_EQ(_backend->Time(looping), 0.0);
    _backend->DestroyVoice(looping);
    _backend->DestroyVoice(once);
}

// Starts the whole engine headless, but with the module told to open a device. Both settings must
// be in place before the base SetUp starts the engine.
class AudioModuleDeviceTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        setenv("ALSOFT_DRIVERS", "null", 1);
        AudioModule::SetUseDeviceWhenHeadless(true); // as --audio does
        Application::AddModule(std::make_unique<AudioModule>());
        EngineTest::SetUp();
    }
    // The engine goes down before its modules are cleared. The flag is static and would otherwise
    // carry over into later headless tests.
    void TearDown() override {
        EngineTest::TearDown();
        Application::ClearModules();
        AudioModule::SetUseDeviceWhenHeadless(false);
    }
};

TEST_F(AudioModuleDeviceTest, AHeadlessRunAskedForAudioOpensTheDevice) {
    EXPECT_STREQ(AudioSystem::backendName(), "openal");
}

TEST(AudioModule, TheAudioOptionAsksForTheDeviceInHeadlessRuns) {
    RegisterAudioOptions();
    auto parsed = CommandLine::Parse({"--headless", "--audio"});
    // Cleared before the result is asserted, so a failed parse doesn't leave the extra options
    // registered for other tests.
    CommandLine::ClearExtraOptions();
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(AudioModule::useDeviceWhenHeadless());
    AudioModule::SetUseDeviceWhenHeadless(false);
}

} // namespace
