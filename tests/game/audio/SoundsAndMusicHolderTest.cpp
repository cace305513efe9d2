/*
 * Plays, pauses, stops and groups sounds by name through static calls and checks the emitters and
 * mixer values that result. A fixture helper fills holders with sound definitions, and the tests
 * then never address a holder to play something: the static calls search the activated ones.
 * Delayed plays need both real time and a frame, so that test sleeps and calls RunFrame itself.
 */
#include "game/audio/SoundsAndMusicHolder.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/audio/SoundSystem.h"
#include "tests/game/audio/AudioTestSupport.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace engine;
using namespace audio_test;
using Zorv::Audio::SoundsAndMusicHolder;
using Zorv::Audio::Hidden::SoundSystem;

namespace {

class SoundsAndMusicHolderTest : public AudioEngineTest {
protected:
    // The definitions are added after AddComponent, so the holder is already in the activated list
    // while its own list fills. The order of these calls decides which holder is the older one.
    SoundsAndMusicHolder* Holder(const std::string& name, std::vector<DefOptions> sounds) {
        auto* h = GameObject::Create(name)->AddComponent<SoundsAndMusicHolder>();
        for (const DefOptions& s : sounds)
            h->CurrentSceneSounds.push_back(Def(s));
        return h;
    }
};

} // namespace

TEST_F(SoundsAndMusicHolderTest, LooksNamesUpInTheOlderHolderFirst) {
    SoundsAndMusicHolder* older = Holder("Older", {{.name = "Click"}, {.name = "PopUp"}});
    SoundsAndMusicHolder* newer = Holder("Newer", {{.name = "Click"}, {.name = "Toggle"}});
    ASSERT_EQ(SoundsAndMusicHolder::allActivated(), (std::vector<SoundsAndMusicHolder*>{older, newer}));

    auto* e = SoundsAndMusicHolder::PlaySound("Click");
    ASSERT_NE(e, nullptr);
    // Both holders have a "Click", so the name alone would prove nothing; comparing the definition
    // shows which holder answered.
    EXPECT_EQ(e->soundDef, older->CurrentSceneSounds[0]);
    EXPECT_EQ(SoundsAndMusicHolder::PlaySound("Toggle")->soundDef, newer->CurrentSceneSounds[1]);
    EXPECT_EQ(SoundsAndMusicHolder::PlaySound("click"), nullptr); // names are exact
    EXPECT_EQ(SoundsAndMusicHolder::PlaySound("Nobody"), nullptr);

    // DestroyImmediate takes the holder out without waiting for a frame. "Click" then falls
    // through to the newer holder, while "PopUp", which the older one alone had, is found nowhere.
    Object::DestroyImmediate(&older->gameObject());
    EXPECT_EQ(SoundsAndMusicHolder::allActivated(), (std::vector<SoundsAndMusicHolder*>{newer}));
    EXPECT_EQ(SoundsAndMusicHolder::PlaySound("Click")->soundDef, newer->CurrentSceneSounds[0]);
    EXPECT_EQ(SoundsAndMusicHolder::PlaySound("PopUp"), nullptr);
}

TEST_F(SoundsAndMusicHolderTest, PauseAppliesToPlayingSoundsAndResumeToPausedOnes) {
    Holder("Run", {{.name = "TruckRiding", .allowMultiple = false, .loop = true}});
    SoundSystem::SoundEmitter* truck = SoundsAndMusicHolder::PlaySound("TruckRiding");
    ASSERT_NE(truck, nullptr);
    SoundsAndMusicHolder::PauseSound("TruckRiding");
    EXPECT_TRUE(truck->paused());
    SoundsAndMusicHolder::PauseSound("TruckRiding"); // already paused: nothing
    EXPECT_TRUE(truck->paused());
    SoundsAndMusicHolder::StopSound("TruckRiding"); // not playing: nothing
    // An emitter that still has its definition was not released, so the stop passed over the
    // paused sound.
    EXPECT_NE(truck->soundDef, nullptr);
    SoundsAndMusicHolder::UnpauseSound("TruckRiding");
    EXPECT_TRUE(SoundsAndMusicHolder::isAnyPlaying("TruckRiding"));
    SoundsAndMusicHolder::StopSound("TruckRiding");
    EXPECT_FALSE(SoundsAndMusicHolder::isAnyPlaying("TruckRiding"));
}

TEST_F(SoundsAndMusicHolderTest, DelayedPlayWaitsWholeMillisecondsOfRealTime) {
    struct Case {
        float delay;
        std::int64_t ms;
    };
    // Seconds become milliseconds with the fraction cut off, not rounded: 0.0999 s is 99.9 ms and
    // gives 99. Negative and NaN delays give 0.
    for (const Case& c :
         {Case{0.0005f, 0}, Case{0.001f, 1}, Case{0.0999f, 99}, Case{0.25f, 250}, Case{1.9999f, 1999},
          Case{-1.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
        SCOPED_TRACE(c.delay);
        EXPECT_EQ(SoundsAndMusicHolder::DelayMilliseconds(c.delay), c.ms);
    }

    Time::SetTimeScale(0.0f); // the game's pause does not hold the wait up
    Holder("Menu", {{.name = "Now"}});
    // Half a millisecond comes to a wait of 0, yet the sound does not start inside this call; it
    // starts in the next frame.
    SoundsAndMusicHolder::PlaySound("Now", 0.0005f);
    SoundsAndMusicHolder::PlaySound("Later", 0.03f);
    EXPECT_FALSE(SoundsAndMusicHolder::isAnyPlaying("Now"));
    Application::RunFrame();
    EXPECT_TRUE(SoundsAndMusicHolder::isAnyPlaying("Now"));

    // "Later" is looked up when its wait ends, in the holders alive then.
    Holder("Arrived", {{.name = "Later"}});
    EXPECT_FALSE(SoundsAndMusicHolder::isAnyPlaying("Later"));
    // Sleeping 40 ms outlasts the 0.03 s wait, and the frame after it starts the sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    Application::RunFrame();
    EXPECT_TRUE(SoundsAndMusicHolder::isAnyPlaying("Later"));
}

TEST_F(SoundsAndMusicHolderTest, GroupVolumeAndKillByGroupGoThroughTheSoundSystem) {
    Holder("Menu", {{.name = "FrontendBackground", .group = "Music", .loop = true}, {.name = "Click"}});
    SoundsAndMusicHolder::PlaySound("FrontendBackground");
    SoundsAndMusicHolder::PlaySound("Click");
    // Silence is a finite -80 dB in the mixer, where a plain logarithm of 0 would give minus
    // infinity.
    SoundsAndMusicHolder::SetVolumeOnGroup("Music", 0.0f);
    float db = 0.0f;
    ASSERT_TRUE(SoundSystem::Instance()->Settings->_usedMixer->GetFloat("volumeMusic", db));
    EXPECT_FLOAT_EQ(db, -80.0f);
    SoundsAndMusicHolder::SetVolumeOnGroup("Music", 1.0f);
    EXPECT_FLOAT_EQ(SoundSystem::GetVolume("Music"), 1.0f);

    SoundsAndMusicHolder::KillAllSoundsByMixer("Music");
    EXPECT_FALSE(SoundsAndMusicHolder::isAnyPlaying("FrontendBackground"));
    EXPECT_TRUE(SoundsAndMusicHolder::isAnyPlaying("Click"));
}
