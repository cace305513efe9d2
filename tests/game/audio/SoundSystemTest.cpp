/*
 * Drives SoundSystem through its static calls and checks the result on the voices, their audio
 * sources and the mixer. A started sound takes a free voice from the pool, or a new one when none
 * is free, and the returned SoundEmitter pointer lets a test watch that voice. Fades, the end of a
 * clip and the reset of idle voices happen as frames run, so many tests step Application by a
 * counted number of frames, 60 to the second. Most tests use the system made by the fixture; the
 * last two start without it, to see it created on demand or set up with bad settings.
 */
#include "game/audio/SoundSystem.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Settings.h"
#include "tests/game/audio/AudioTestSupport.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>

using namespace engine;
using namespace audio_test;
using Zorv::Audio::Interpolator;
using Zorv::Audio::MixerSettings;
using Zorv::Audio::Hidden::SoundSystem;
using Curve = Interpolator::CurveType;

namespace {

// The base SetUp has to run first, since the system's object is created in the engine it prepares.
// A system without settings ends SetUp with a fatal failure, so no test body runs against one.
class SoundSystemTest : public AudioEngineTest {
protected:
    void SetUp() override {
        AudioEngineTest::SetUp();
        _system = GameObject::Create("SoundSystem")->AddComponent<SoundSystem>();
        ASSERT_TRUE(_system->Settings) << "the shipped mixer settings must load";
    }

    // Reads the level from the mixer itself, to check what SetVolume and MuteGroup really wrote.
    // The start value of 1000 lies far outside the tested levels, so a failed read cannot pass for
    // a real one.
    float MixerDb(const std::string& group) const {
        float db = 1000.0f;
        EXPECT_TRUE(_system->Settings->_usedMixer->GetFloat("volume" + group, db));
        return db;
    }

    SoundSystem* _system = nullptr;
};

} // namespace

// Amplitude runs linearly in decibels from -60 to the group's maximum: -60 + amplitude * (maximum
// + 60). With a maximum of 0, amplitude 0.5 gives -30. The straight line would put 0.0079 at about
// -59.5, so the expected -60 shows that small amplitudes are cut to the floor.
TEST_F(SoundSystemTest, DecibelMappingFollowsTheGroupScaleWithCutoffs) {
    struct Case {
        float amplitude;
        float decibels;
    };
    // The shipped groups all have a maximum of 0 dB.
    for (const Case& c : {Case{1.0f, 0.0f}, Case{0.5f, -30.0f}, Case{0.0079f, -60.0f}, Case{0.0f, -60.0f}}) {
        SCOPED_TRACE(c.amplitude);
        EXPECT_FLOAT_EQ(SoundSystem::AmplitudeToDecibels("SFX", c.amplitude), c.decibels);
    }
    // The inverse is (decibels + 60) / (maximum + 60), here 30 / 60 = 0.5. Levels below -60 stay
    // at 0 instead of going negative.
    EXPECT_FLOAT_EQ(SoundSystem::DecibelsToAmplitude("SFX", -30.0f), 0.5f);
    EXPECT_FLOAT_EQ(SoundSystem::DecibelsToAmplitude("SFX", -60.0f), 0.0f);
    EXPECT_FLOAT_EQ(SoundSystem::DecibelsToAmplitude("SFX", -75.0f), 0.0f);

    // A volume of 0 is written to the mixer as -80, below the -60 that AmplitudeToDecibels gives
    // for it, and it still reads back as 0.
    SoundSystem::SetVolume("SFX", 0.0f);
    EXPECT_FLOAT_EQ(MixerDb("SFX"), -80.0f);
    EXPECT_FLOAT_EQ(SoundSystem::GetVolume("SFX"), 0.0f);
    SoundSystem::SetVolume("Music", 0.5f);
    EXPECT_FLOAT_EQ(MixerDb("Music"), -30.0f);
    EXPECT_FLOAT_EQ(SoundSystem::GetVolume("Music"), 0.5f);
    SoundSystem::MuteGroup("Music", true);
    EXPECT_FLOAT_EQ(MixerDb("Music"), -80.0f);
    // Unmuting puts the group at its maximum of 0 dB, not back at the -30 set before the mute.
    SoundSystem::MuteGroup("Music", false);
    EXPECT_FLOAT_EQ(MixerDb("Music"), 0.0f);

    // A group with another maximum: 1 maps to it, 0.5 to the middle between it and -60.
    auto other = MixerSettings::Parse(R"({"mixer": "data/mixer.json", "_masterGroup": "Master",
        "_effectsGroup": "SFX", "_MainmusicGroup": "Music", "_allCurrentGroups": ["Master", "Music", "SFX"],
        "_MixerVolumes": [0, -10, 6]})",
                                      "test settings");
    ASSERT_TRUE(other.ok()) << other.error();
    // The static conversions below follow these maxima although _system->Settings is not
    // reassigned here. Volumes pair with groups by position, so Music has -10 and a span of 50 dB:
    // half of it above -60 is -35.
    ASSERT_TRUE(other.value()->InitMixer().ok());
    EXPECT_FLOAT_EQ(SoundSystem::AmplitudeToDecibels("Music", 1.0f), -10.0f);
    EXPECT_FLOAT_EQ(SoundSystem::AmplitudeToDecibels("Music", 0.5f), -35.0f);
    EXPECT_FLOAT_EQ(SoundSystem::DecibelsToAmplitude("Music", -35.0f), 0.5f);
    EXPECT_FLOAT_EQ(SoundSystem::AmplitudeToDecibels("SFX", 1.0f), 6.0f);
}

// With allowMultiple false, a second start returns null while a copy is playing. A paused copy
// does not count as playing, so the next start gets a voice of its own.
TEST_F(SoundSystemTest, ASingleCopySoundIsRefusedWhilePlayingButNotWhilePaused) {
    auto music = Def({.name = "Music", .allowMultiple = false});
    SoundSystem::SoundEmitter* first = SoundSystem::StartSound(music);
    ASSERT_NE(first, nullptr);
    // The definition keeps a pointer to the voice that plays it.
    EXPECT_EQ(music->emmiter, first);
    EXPECT_EQ(SoundSystem::StartSound(music), nullptr);

    SoundSystem::PauseSound("Music");
    EXPECT_TRUE(first->paused());
    EXPECT_FALSE(SoundSystem::isAnyPlaying("Music"));
    SoundSystem::SoundEmitter* second = SoundSystem::StartSound(music);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->paused()); // the paused copy is left alone
}

// A semitone offset s becomes the factor 2^(s / 12), so -2 to 2 gives about 0.891 to 1.122.
TEST_F(SoundSystemTest, PitchIsDrawnFromTheSemitoneRange) {
    auto wobbly = Def({.name = "Wobbly"});
    wobbly->pitchMin = -2.0f;
    wobbly->pitchMax = 2.0f;
    // Both start outside the possible range on the wrong side, so the first draw replaces them.
    float low = 10.0f, high = 0.0f;
    for (int i = 0; i < 200; ++i) {
        SoundSystem::SoundEmitter* e = SoundSystem::StartSound(wobbly);
        ASSERT_NE(e, nullptr);
        low = std::min(low, e->source->pitch());
        high = std::max(high, e->source->pitch());
        // Frees the voice before the next start, which keeps 200 draws from growing the pool.
        e->Kill();
    }
    EXPECT_GE(low, std::pow(2.0f, -1.0f / 6.0f) - 1e-5f);
    EXPECT_LE(high, std::pow(2.0f, 1.0f / 6.0f) + 1e-5f);
    // 0.93 and 1.07 are about -1.26 and 1.17 semitones, so the draws must come well away from the
    // middle on both sides.
    EXPECT_LT(low, 0.93f); // the draws cover the range
    EXPECT_GT(high, 1.07f);

    SoundSystem::SoundEmitter* plain = SoundSystem::StartSound(Def({.name = "Plain"}));
    ASSERT_NE(plain, nullptr);
    EXPECT_FLOAT_EQ(plain->source->pitch(), 1.0f);
}

// A fade-in starts at volume 0.06 and moves along its curve to the definition's amplitude. It
// jumps to the target when less than 50 ms remain, or when the volume is already close to 1.
TEST_F(SoundSystemTest, FadeInStartsAtTheFloorEndsEarlyAndSnapsNearFull) {
    // -6 dB on a 0 dB group is amplitude 0.9.
    auto linear = Def({.name = "Linear", .curve = Curve::Linear, .volumeDecibels = -6.0f, .fadeIn = 1.0f});
    auto arriving =
        Def({.name = "Arriving", .curve = Curve::SmoothArrival, .volumeDecibels = 0.0f, .fadeIn = 1.0f});
    SoundSystem::SoundEmitter* a = SoundSystem::StartSound(linear);
    SoundSystem::SoundEmitter* b = SoundSystem::StartSound(arriving);
    ASSERT_TRUE(a && b);
    EXPECT_FLOAT_EQ(a->source->volume(), 0.06f);
    EXPECT_FLOAT_EQ(b->source->volume(), 0.06f);

    Application::RunFrames(30); // 0.5 s
    // Halfway through the linear fade the volume is 0.06 + 0.5 * 0.84 = 0.48.
    EXPECT_NEAR(a->source->volume(), 0.06f + 0.5f * (0.9f - 0.06f), 1e-3f);
    Application::RunFrames(6); // 0.6 s: the smooth arrival is at 0.976, written as 1
    EXPECT_FLOAT_EQ(b->source->volume(), 1.0f);
    EXPECT_NEAR(a->source->volume(), 0.06f + 0.6f * 0.84f, 1e-3f);
    Application::RunFrames(20); // 0.933 s: still moving
    EXPECT_NEAR(a->source->volume(), 0.06f + (56.0f / 60.0f) * 0.84f, 1e-3f);
    Application::RunFrames(2); // 0.967 s: within 50 ms of the end, so at the target
    EXPECT_FLOAT_EQ(a->source->volume(), 0.9f);
}

// A fading voice counts as playing until its fade ends, and then it loses its definition. The
// quick fade of 1 ms is over within one frame of about 16.7 ms, which must still free the voice.
TEST_F(SoundSystemTest, FadeOutFreesTheVoiceEvenWhenShorterThanAFrame) {
    auto slow = Def({.name = "Slow", .curve = Curve::Linear, .fadeIn = 0.0f, .fadeOut = 0.5f});
    auto quick = Def({.name = "Quick", .curve = Curve::Linear, .fadeIn = 0.0f, .fadeOut = 0.001f});
    SoundSystem::SoundEmitter* s = SoundSystem::StartSound(slow);
    SoundSystem::SoundEmitter* q = SoundSystem::StartSound(quick);
    // Both fades out are to start from full volume, so the sounds get one frame to reach it.
    Application::RunFrame();
    ASSERT_FLOAT_EQ(s->source->volume(), 1.0f);

    SoundSystem::StopSound(*slow);
    SoundSystem::StopSound(*quick);
    Application::RunFrames(12); // 0.2 s into the half-second fade
    EXPECT_TRUE(s->playing());
    // After 0.2 of 0.5 s the volume is 1 - 0.4 = 0.6. One frame moves it by about 0.033, so the
    // tolerance is less than a single frame.
    EXPECT_NEAR(s->source->volume(), 0.6f, 0.02f);
    EXPECT_EQ(q->soundDef, nullptr); // faded and freed at the next frame
    EXPECT_FALSE(q->playing());
    // 12 + 18 frames make exactly the 0.5 s of the fade.
    Application::RunFrames(18);
    EXPECT_EQ(s->soundDef, nullptr);
    EXPECT_FALSE(s->playing());
}

// The pool starts with three voices and grows by one when all are busy. It does not shrink
// afterwards, and a later start takes the first free voice, counted from index 0.
TEST_F(SoundSystemTest, TheFourthSoundAddsVoiceThreeAndThePoolKeepsIt) {
    ASSERT_EQ(_system->sound_Emitters.size(), 3u);
    auto shot = Def({.name = "Shot", .seconds = 0.5f});
    SoundSystem::SoundEmitter* last = nullptr;
    for (int i = 0; i < 4; ++i)
        last = SoundSystem::StartSound(shot);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(_system->sound_Emitters.size(), 4u);
    EXPECT_EQ(last->source->gameObject().name(), "SoundSystemSource3");
    EXPECT_EQ(last->source->transform().parent(), &_system->transform());

    // 40 frames are about 0.67 s, longer than the 0.5 s clips.
    Application::RunFrames(40); // every shot has ended and its voice was reset
    for (const auto& e : _system->sound_Emitters)
        EXPECT_EQ(e->soundDef, nullptr);
    EXPECT_EQ(SoundSystem::StartSound(shot), _system->sound_Emitters[0].get());
    EXPECT_EQ(_system->sound_Emitters.size(), 4u);
}

// Stopping by name acts on one voice per call. Without a fade the voice is released inside the
// call, so the next call finds the other copy.
TEST_F(SoundSystemTest, StopByNameStopsTheFirstVoiceAndAgainTheNext) {
    auto cut = Def({.name = "MagnetActive"});
    SoundSystem::SoundEmitter* one = SoundSystem::StartSound(cut);
    SoundSystem::SoundEmitter* two = SoundSystem::StartSound(cut);
    SoundSystem::StopSound("MagnetActive");
    EXPECT_EQ(one->soundDef, nullptr);
    EXPECT_TRUE(two->playing());
    SoundSystem::StopSound("MagnetActive");
    EXPECT_FALSE(two->playing());

    // With a fade the first copy fades out; a second stop fades the other copy.
    auto faded = Def({.name = "BoostActive", .curve = Curve::Linear, .fadeIn = 0.0f, .fadeOut = 0.3f});
    one = SoundSystem::StartSound(faded);
    two = SoundSystem::StartSound(faded);
    Application::RunFrame();
    SoundSystem::StopSound("BoostActive");
    // 0.1 s into a 0.3 s fade the first copy is still sounding. The second stop therefore has to
    // pass over a voice that is already fading, or the other copy would play on.
    Application::RunFrames(6);
    EXPECT_LT(one->source->volume(), 1.0f);
    EXPECT_FLOAT_EQ(two->source->volume(), 1.0f);
    SoundSystem::StopSound("BoostActive");
    Application::RunFrames(20);
    EXPECT_FALSE(SoundSystem::isAnyPlaying("BoostActive"));
}

// Both voices still hold their definition when the scene changes. The load itself resets the idle
// one, seen here before a frame runs, while the paused one keeps its definition and can resume
// afterwards.
TEST_F(SoundSystemTest, APausedVoiceSurvivesASceneChangeAndAnIdleOneIsReset) {
    auto kept = Def({.name = "Kept"});
    auto ended = Def({.name = "Ended"});
    SoundSystem::SoundEmitter* paused = SoundSystem::StartSound(kept);
    SoundSystem::SoundEmitter* idle = SoundSystem::StartSound(ended);
    SoundSystem::PauseSound("Kept");
    // Stops the source and not the emitter, which leaves soundDef set.
    idle->source->Stop(); // as if its clip had just ended
    ASSERT_NE(idle->soundDef, nullptr);

    ASSERT_TRUE(SceneManager::LoadSceneNow("TestScene"));
    EXPECT_EQ(SoundSystem::Instance(), _system);
    EXPECT_EQ(idle->soundDef, nullptr);
    EXPECT_EQ(idle->source->clip(), nullptr);
    EXPECT_EQ(paused->soundDef, kept);
    EXPECT_TRUE(paused->paused());

    Application::RunFrames(3); // paused voices are never reset
    EXPECT_EQ(paused->soundDef, kept);
    SoundSystem::UnpauseSound("Kept");
    EXPECT_TRUE(SoundSystem::isAnyPlaying("Kept"));
}

TEST_F(SoundSystemTest, AnIdleVoiceLeftOtherThanResetIsResetAtTheNextFrame) {
    // A voice that went idle is reset once; one changed since (each thing a reset puts back, one
    // at a time) is reset again at the next frame, and one left as reset keeps its state.
    SoundSystem::SoundEmitter* voice = SoundSystem::StartSound(Def({.name = "Once"}));
    ASSERT_NE(voice, nullptr);
    // Held so that the first change below can give the voice its clip back after the reset has
    // cleared it.
    const auto clip = voice->source->clip();
    ASSERT_NE(clip, nullptr);
    voice->source->Stop(); // its clip ended
    Application::RunFrame();
    ASSERT_EQ(voice->soundDef, nullptr);
    ASSERT_EQ(voice->source->clip(), nullptr);
    const struct {
        const char* change;
        std::function<void(SoundSystem::SoundEmitter&)> make;
    } changes[] = {
        {"a clip", [&](SoundSystem::SoundEmitter& e) { e.source->SetClip(clip); }},
        {"a loop", [](SoundSystem::SoundEmitter& e) { e.source->SetLoop(true); }},
        {"a volume", [](SoundSystem::SoundEmitter& e) { e.source->SetVolume(0.5f); }},
        {"a pitch", [](SoundSystem::SoundEmitter& e) { e.source->SetPitch(2.0f); }},
        {"a fade", [](SoundSystem::SoundEmitter& e) { e.interpolateTo.SetStartValue(0.3f, Curve::Linear); }},
        {"a fade-out time", [](SoundSystem::SoundEmitter& e) { e.StopSoundInterpolateTime = 0.4f; }},
    };
    // The checks look at all the reset values after each change, so a reset that misses one shows
    // up under the change that set it. Each round starts from the state the round before has just
    // verified.
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make(*voice);
        Application::RunFrame();
        EXPECT_EQ(voice->source->clip(), nullptr);
        EXPECT_FALSE(voice->source->loop());
        EXPECT_EQ(voice->source->volume(), 1.0f);
        EXPECT_EQ(voice->source->pitch(), 1.0f);
        EXPECT_TRUE(voice->interpolateTo.IsStopped());
        EXPECT_EQ(voice->StopSoundInterpolateTime, 0.0f);
        EXPECT_FALSE(voice->playing());
    }
}

TEST_F(SoundSystemTest, CutsByGroupAndByDefinitionReachOnlyTheirVoices) {
    SoundSystem::StartSound(Def({.name = "Tune", .group = "Music"}));
    auto beep = Def({.name = "Beep", .group = "SFX"});
    auto boop = Def({.name = "Boop", .group = "SFX"});
    SoundSystem::StartSound(beep);
    SoundSystem::StartSound(beep);
    SoundSystem::StartSound(boop);
    // No frame runs in this test, so the cuts must take effect within the calls themselves.
    SoundSystem::KillAllSoundsByMixer("Music");
    EXPECT_FALSE(SoundSystem::isAnyPlaying("Tune"));
    EXPECT_TRUE(SoundSystem::isAnyPlaying("Beep"));
    SoundSystem::StopAllSounds(*beep); // both copies, at once, fade or not
    EXPECT_FALSE(SoundSystem::isAnyPlaying("Beep"));
    EXPECT_TRUE(SoundSystem::isAnyPlaying("Boop"));
}

// A voice can be placed at a point, attached to a parent whose position it then follows, or left
// without a place, in which case it sits at the system's origin.
TEST_F(SoundSystemTest, VoicesArePlacedAtAPointOrOnAParent) {
    GameObject* cat = GameObject::Create("Cat");
    cat->transform().SetPosition({4.0f, 2.0f, 0.0f});
    SoundSystem::SoundEmitter* at =
        SoundSystem::StartSound(Def({.name = "Here"}), Vector3{1.0f, -1.0f, 0.0f});
    SoundSystem::SoundEmitter* on = SoundSystem::StartSound(Def({.name = "Purr"}), &cat->transform());
    SoundSystem::SoundEmitter* origin = SoundSystem::StartSound(Def({.name = "Anywhere"}));
    ASSERT_TRUE(at && on && origin);
    EXPECT_FLOAT_EQ(at->source->transform().position().x, 1.0f);
    EXPECT_EQ(on->source->transform().parent(), &cat->transform());
    EXPECT_FLOAT_EQ(on->source->transform().position().x, 4.0f);
    EXPECT_FLOAT_EQ(origin->source->transform().position().y, 0.0f);

    // A voice that went with its parent's scene is made again.
    ASSERT_TRUE(SceneManager::LoadSceneNow("TestScene"));
    // The source went with the cat's object, and the handle in the emitter now tests false. The
    // emitter stays in the pool, so the pointer held by this test remains valid.
    EXPECT_FALSE(on->source);
    Application::RunFrame();
    ASSERT_TRUE(on->source);
    // This sound was the second one started, so its voice has index 1 and the rebuilt object takes
    // that number again.
    EXPECT_EQ(on->source->gameObject().name(), "SoundSystemSource1");
    EXPECT_EQ(on->soundDef, nullptr);
}

// A refused start returns null, logs an error naming the sound, and leaves no voice holding the
// definition.
TEST_F(SoundSystemTest, RefusesSoundsItCannotPlayAndSaysWhy) {
    LogCapture log;
    EXPECT_EQ(SoundSystem::StartSound(Def({.name = "Lost", .group = "Voices"})), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sound 'Lost' plays in group 'Voices'"));
    auto empty = Def({.name = "Empty"});
    // Def supplies a clip, so it is removed here to reach the empty case.
    empty->clips.clear();
    EXPECT_EQ(SoundSystem::StartSound(empty), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sound 'Empty' has no clips"));
    for (const auto& e : _system->sound_Emitters)
        EXPECT_EQ(e->soundDef, nullptr);
}

TEST_F(SoundSystemTest, ASecondSystemRemovesItselfAndTheFirstKeepsPlaying) {
    SoundSystem::SoundEmitter* tune = SoundSystem::StartSound(Def({.name = "Tune", .loop = true}));
    LogCapture log;
    GameObject::Create("Another")->AddComponent<SoundSystem>();
    // The message is matched letter for letter, its spelling included.
    EXPECT_TRUE(log.Contains("[Singleton] Destroing duplicate of type: Zorv.Audio.Hidden.SoundSystem"));
    Application::RunFrames(2);
    EXPECT_EQ(SoundSystem::Instance(), _system);
    EXPECT_TRUE(tune->playing());
    // The duplicate component is gone after the frames, but the object it was added to is still
    // there.
    EXPECT_EQ(GameObject::Find("Another")->GetComponent<SoundSystem>(), nullptr);
}

// Without the fixture's system.
class SoundSystemAbsentTest : public AudioEngineTest {};

// Asking about, stopping or pausing a sound must not create a system as a side effect; StartSound
// does create one and plays on it at once.
TEST_F(SoundSystemAbsentTest, QueriesDoNothingAndStartingCreatesTheSystem) {
    EXPECT_FALSE(SoundSystem::isAnyPlaying("Anything"));
    SoundSystem::StopSound("Anything");
    SoundSystem::PauseSound("Anything");
    EXPECT_FALSE(SoundSystem::isExist());

    LogCapture log;
    SoundSystem::SoundEmitter* e = SoundSystem::StartSound(Def({.name = "First"}));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(
        log.Contains("[Singleton] Can't find Zorv.Audio.Hidden.SoundSystem in scene! Creating new..."));
    EXPECT_EQ(SoundSystem::Instance()->gameObject().name(), "[Singleton] Zorv.Audio.Hidden.SoundSystem");
    EXPECT_TRUE(SoundSystem::isAnyPlaying("First"));
}

TEST_F(SoundSystemAbsentTest, BadMixerSettingsAreReportedAndNothingPlays) {
    // Has to be set before the component is added, because adding it loads the settings from this
    // path.
    Settings::Set("audio.mixerSettings", "data/no_such_mixer_settings.json");
    LogCapture log;
    SoundSystem* system = GameObject::Create("SoundSystem")->AddComponent<SoundSystem>();
    // The component stays in place with null settings, and the calls below must cope with that: a
    // start returns null and a volume change does nothing.
    EXPECT_EQ(system->Settings, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "data/no_such_mixer_settings.json"));
    EXPECT_EQ(SoundSystem::StartSound(Def({.name = "Silent"})), nullptr);
    SoundSystem::SetVolume("Music", 1.0f); // no mixer: nothing to set, and no crash
    Application::RunFrames(2);
}
