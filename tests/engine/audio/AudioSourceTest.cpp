/*
 * Checks how an audio source plays, pauses, loops, restarts and ends, on the null back end, where
 * time passes only as the tests run frames. Frames last 1/60 s, so clip lengths turn into exact
 * frame counts: most tests run to one frame before the expected end, check that the voice still
 * plays, then run the last frame. Later tests cover a held application, sources that cannot play,
 * and a back end replaced during play.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "tests/engine/audio/AudioModuleTest.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Builds on the headless audio fixture and adds short ways to make a clip of a given length and a
// source that holds one.
class AudioSourceTest : public audio_test::AudioModuleTest {
protected:
    // The length comes from the sample count: 2 s at the default rate is 2000 mono samples. The
    // low rate keeps the buffers small.
    static std::shared_ptr<const AudioClip> Clip(double seconds, int rate = 1000) {
        std::vector<float> samples(static_cast<std::size_t>(seconds * rate), 0.1f);
        return AudioClip::Create("clip", samples, 1, rate).value();
    }

    // The source belongs to its new game object, not to the test, so the reference dies with that
    // object.
    AudioSource& Source(double seconds) {
        auto* source = GameObject::Create("Voice")->AddComponent<AudioSource>();
        source->SetClip(Clip(seconds));
        return *source;
    }
};

TEST_F(AudioSourceTest, HeadlessRunsUseTheNullBackEnd) { EXPECT_STREQ(AudioSystem::backendName(), "null"); }

TEST_F(AudioSourceTest, AClipEndsAfterItsLengthOfUnscaledEngineClock) {
    struct Case {
        const char* label;
        float pitch;
        float timeScale;
        int framesToEnd; // at 60 frames per second
    };
    // Only pitch changes the count: 1 s at double pitch lasts 30 frames, while a time scale of 0
    // or 0.25 still takes 60.
    const Case cases[] = {
        {"1 s clip", 1.0f, 1.0f, 60},
        {"game paused: the clock is unscaled", 1.0f, 0.0f, 60},
        {"slow motion", 1.0f, 0.25f, 60},
        {"double pitch plays twice as fast", 2.0f, 1.0f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Time::SetTimeScale(c.timeScale);
        AudioSource& voice = Source(1.0);
        voice.SetPitch(c.pitch);
        voice.Play();
        EXPECT_TRUE(voice.isPlaying());
        Application::RunFrames(c.framesToEnd - 1);
        EXPECT_TRUE(voice.isPlaying());
        // The position is measured in the clip, not in elapsed time: at pitch 2, 29 frames give 29
        // * 2 / 60 = 0.967 s.
        EXPECT_NEAR(voice.time(), (c.framesToEnd - 1) * c.pitch / 60.0, 1e-4);
        Application::RunFrames(1);
        EXPECT_FALSE(voice.isPlaying());
        EXPECT_FALSE(voice.isPaused());
        EXPECT_FLOAT_EQ(voice.time(), 0.0f);
    }
}

TEST_F(AudioSourceTest, ALoopingClipWrapsAroundAndKeepsPlaying) {
    AudioSource& voice = Source(1.0);
    voice.SetLoop(true);
    voice.Play();
    // 150 frames are 2.5 s, so the voice is halfway through its third pass, with 30 frames left in
    // it.
    Application::RunFrames(150);
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_NEAR(voice.time(), 0.5, 1e-4);
    voice.SetLoop(false); // the current pass now ends the voice
    Application::RunFrames(29);
    EXPECT_TRUE(voice.isPlaying());
    Application::RunFrames(1);
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(AudioSourceTest, PauseStopsTheClockAndUnPauseContinuesFromThere) {
    AudioSource& voice = Source(1.0);
    voice.UnPause(); // not paused: nothing starts
    EXPECT_FALSE(voice.isPlaying());
    voice.Play();
    Application::RunFrames(30);
    voice.Pause();
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_TRUE(voice.isPaused());
    // Long enough to finish the clip twice if the pause let the clock run.
    Application::RunFrames(120);
    EXPECT_TRUE(voice.isPaused());
    EXPECT_NEAR(voice.time(), 0.5, 1e-4);
    voice.UnPause();
    EXPECT_TRUE(voice.isPlaying());
    Application::RunFrames(29);
    EXPECT_TRUE(voice.isPlaying());
    Application::RunFrames(1);
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(AudioSourceTest, AHeldGameIsSilentAndResumesOnlyWhatItWasPlaying) {
    AudioSource& music = Source(10.0);
    AudioSource& pausedByGame = Source(10.0);
    AudioSource* goneMeanwhile = &Source(10.0);
    music.Play();
    pausedByGame.Play();
    goneMeanwhile->Play();
    Application::RunFrames(6);
    // Paused before the hold begins, so releasing the hold has to tell this voice from the one
    // that the hold itself silenced.
    pausedByGame.Pause();

    Application::Hold(); // an ad covers the game
    Application::RunFrames(60);
    EXPECT_TRUE(music.isPaused());
    EXPECT_NEAR(music.time(), 0.1, 1e-4);
    // Destroyed while held, so resuming has to cope with a source that was playing at the start of
    // the hold and no longer exists.
    Object::DestroyImmediate(&goneMeanwhile->gameObject());

    Application::Release();
    Application::RunFrames(1);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(pausedByGame.isPaused());
    // The frame right after the release counts too: 6 frames before the hold and 1 + 5 after it
    // make 12 / 60 = 0.2 s.
    Application::RunFrames(5);
    EXPECT_NEAR(music.time(), 0.2, 1e-4);
}

TEST_F(AudioSourceTest, PlayRestartsStopRewindsAndANewClipStops) {
    AudioSource& voice = Source(1.0);
    voice.Play();
    Application::RunFrames(45);
    voice.Play();
    EXPECT_FLOAT_EQ(voice.time(), 0.0f);
    // Together with the 45 frames before the restart this is 104, well past the end if the first
    // start still counted.
    Application::RunFrames(59);
    EXPECT_TRUE(voice.isPlaying()); // counted from the restart, not the first start
    voice.Pause();
    voice.Play(); // a paused voice restarts too
    EXPECT_TRUE(voice.isPlaying());
    EXPECT_FLOAT_EQ(voice.time(), 0.0f);
    Application::RunFrames(6);
    voice.Stop();
    EXPECT_FALSE(voice.isPlaying());
    EXPECT_FLOAT_EQ(voice.time(), 0.0f);
    voice.Play();
    voice.SetClip(Clip(2.0));
    EXPECT_FALSE(voice.isPlaying());
    voice.Play();
    // The seek comes after Play because Play starts again from zero. From 1.5 s, 30 frames remain.
    voice.SetTime(1.5f); // half a second left of the 2 s clip
    Application::RunFrames(29);
    EXPECT_TRUE(voice.isPlaying());
    Application::RunFrames(1);
    EXPECT_FALSE(voice.isPlaying());
}

TEST_F(AudioSourceTest, AVoiceWithoutAClipOrDisabledStaysSilent) {
    auto* object = GameObject::Create("Voice");
    auto* voice = object->AddComponent<AudioSource>();
    // Captures from before the first play, so the single warning counted below covers both
    // attempts.
    LogCapture log;
    voice->Play();
    voice->Play();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u); // said once, not on every play
    EXPECT_TRUE(log.Contains("Voice"));

    voice->SetClip(Clip(1.0));
    voice->Play();
    EXPECT_TRUE(voice->isPlaying());
    // Deactivating the object stops a playing voice, and a play request made while it is inactive
    // is refused with a warning.
    object->SetActive(false);
    EXPECT_FALSE(voice->isPlaying());
    voice->Play();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled"));
}

TEST_F(AudioSourceTest, ANewBackEndStopsEverySourceWhichStaysUsable) {
    AudioSource& voice = Source(1.0);
    voice.Play();
    // Replaces the back end under a playing source. The source must report stopped, then get a
    // working voice from the new one on the next play.
    AudioSystem::SetBackend(std::make_unique<NullAudioBackend>());
    EXPECT_FALSE(voice.isPlaying());
    voice.Play();
    EXPECT_TRUE(voice.isPlaying());
    Object::DestroyImmediate(&voice.gameObject());
    // Destroying the object must also take its source off the system's list, even after the change
    // of back end.
    EXPECT_EQ(AudioSystem::sourceCount(), 0u);
}

} // namespace
