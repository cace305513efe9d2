#include "engine/anim/ParticleSystem.h"
#include "engine/core/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "game/app/InitManager.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CharacterAnimationController.h"
#include "game/character/CharacterController.h"
#include "game/character/PlayerMagnetController.h"
#include "game/character/ShieldController.h"
#include "game/pickups/PickUp.h"
#include "game/pickups/PickUpObjectFactory.h"
#include "game/scenes/MainSceneBuilder.h"
#include "game/scenes/PickUpPrefabs.h"
#include "tests/game/run/RunSceneTest.h"

#include <functional>

using engine::Application;
using engine::Vector3;
using PawBolt::Sounds::SFXSounds;
using Zorv::Audio::SoundsAndMusicHolder;

namespace {

const PlayerMagnetController::MagnetState kAppear = &PlayerMagnetController::MagnetAppear;
const PlayerMagnetController::MagnetState kActive = &PlayerMagnetController::MagnetActive;
const PlayerMagnetController::MagnetState kHide = &PlayerMagnetController::MagnetHide;
constexpr Vector3 kFullScale{1.0f, 1.0f, 0.0f};

class MagnetShieldTest : public RunSceneTest {
protected:
    void SetUp() override {
        RunSceneTest::SetUp();
        // The truck stands still, so the run does not start and nothing but the power-ups under
        // test changes the hero's state (running on with no one playing, he would hit things).
        intro = engine::GameObject::FindObjectOfType<InitManager>();
        ASSERT_NE(intro, nullptr);
        intro->_trackSpeed = 0.0f;
        Application::RunFrame(); // the hero's state starts clean on his first frame
    }
    void StartRunningNow() {
        intro->_trackSpeed = RunTuning::truckSpeed;
        StartRun();
    }
    PlayerMagnetController& Magnet() const { return *hero->_charAnimCtrl->_magnet; }
    ShieldController& Shield() const { return *hero->_charAnimCtrl->_shield; }
    engine::GameObject& Field() const { return *Magnet()._magnet; }
    bool MagnetSoundOn() const { return SoundsAndMusicHolder::isAnyPlaying(SFXSounds::MagnetActive); }
    /// Frames run until the condition held; -1 when it did not within the limit.
    template <class F> int FramesUntil(F condition, int limit) {
        for (int i = 0; i <= limit; ++i) {
            if (condition())
                return i;
            Application::RunFrame();
        }
        return -1;
    }
    void ExpectFullSize() const {
        const Vector3 s = Field().transform().localScale();
        EXPECT_LT((s - kFullScale).magnitude(), 1e-5f) << s.x << ", " << s.y << ", " << s.z;
    }
    int FramesUntilMagnetIn(PlayerMagnetController::MagnetState state, int limit) {
        return FramesUntil([&] { return Magnet().currentState() == state; }, limit);
    }

    InitManager* intro = nullptr;
};

/// The same run scene with frames of 0.0495 s, so that the growing shield passes 0.49 (at 0.495)
/// one frame before it would pass 0.5.
class ShieldTimingTest : public MagnetShieldTest {
protected:
    static constexpr float kFrame = 0.0495f;
    engine::AppOptions Options() const override {
        engine::AppOptions o = MagnetShieldTest::Options();
        o.fixedDt = kFrame;
        return o;
    }
};

} // namespace

TEST_F(MagnetShieldTest, MagnetLastsAppearPlusFiveSecondsPlusHideThenAShieldIsTakenAgain) {
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));
    EXPECT_TRUE(hero->MagnetActive());
    EXPECT_TRUE(Field().activeSelf());
    EXPECT_TRUE(MagnetSoundOn());
    // 60 frames a second: 0.3 s to grow, 5 s at full size, 0.4 s to shrink.
    const int appear = FramesUntilMagnetIn(kActive, 60);
    EXPECT_GE(appear, 2);
    EXPECT_LE(appear, 19);
    ExpectFullSize();
    EXPECT_TRUE(Magnet()._visuals->isPlaying());
    EXPECT_FALSE(gc->ItemPicked(PickUpValue::ShieldValue)); // one power-up at a time
    Seconds(0.5f);
    EXPECT_GT(Magnet()._visuals->particleCount(), 3); // the field's sparks are out
    EXPECT_NEAR(FramesUntilMagnetIn(kHide, 400) + 30, 300, 1);
    EXPECT_TRUE(Field().activeSelf()); // it shrinks away first
    const int hide = FramesUntil([&] { return !Magnet().isActive; }, 60);
    EXPECT_GE(hide, 2);
    EXPECT_LE(hide, 25);
    EXPECT_FALSE(hero->MagnetActive());
    EXPECT_FALSE(Field().activeSelf());
    EXPECT_FALSE(Magnet()._visuals->isPlaying());
    EXPECT_EQ(Magnet().ranOutCount(), 1);
    Seconds(0.5f); // the loop fades out
    EXPECT_FALSE(MagnetSoundOn());
    EXPECT_TRUE(gc->ItemPicked(PickUpValue::ShieldValue));
}

TEST_F(MagnetShieldTest, ASecondMagnetInTheActivePhaseRenewsTheFiveSeconds) {
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));
    ASSERT_GT(FramesUntilMagnetIn(kActive, 60), 0);
    Seconds(3.0f);
    ASSERT_EQ(Magnet().currentState(), kActive);
    ASSERT_NEAR(Magnet().curTime(), 2.0f, 0.05f);
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));
    EXPECT_EQ(Magnet().currentState(), kAppear);
    Application::RunFrame(); // at full size already: straight back to the active phase
    EXPECT_EQ(Magnet().currentState(), kActive);
    EXPECT_FLOAT_EQ(Magnet().curTime(), 5.0f);
    EXPECT_NEAR(FramesUntilMagnetIn(kHide, 400), 300, 1);
    EXPECT_TRUE(MagnetSoundOn());
}

TEST_F(MagnetShieldTest, ABoostRemovesTheFieldAtOnceAndALaterMagnetAppearsAtFullSize) {
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));
    ASSERT_GT(FramesUntilMagnetIn(kActive, 60), 0);
    Seconds(1.0f);
    ASSERT_TRUE(MagnetSoundOn());
    gc->BoostStarted();
    EXPECT_FALSE(Field().activeSelf());
    EXPECT_FALSE(Magnet().isActive);
    EXPECT_EQ(Magnet().currentState(), nullptr);
    EXPECT_FALSE(hero->MagnetActive());
    Seconds(1.0f); // the looping sound would go on; it fades out instead
    EXPECT_FALSE(MagnetSoundOn());
    EXPECT_EQ(Magnet().ranOutCount(), 0);
    gc->BoostEnded();
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));
    EXPECT_TRUE(Field().activeSelf());
    Application::RunFrame();
    EXPECT_EQ(Magnet().currentState(), kActive);
    ExpectFullSize();
}

TEST_F(MagnetShieldTest, PauseOrTimeScaleZeroFreezesBothTimers) {
    float runScale = 1.0f;
    const struct {
        const char* name;
        std::function<void(bool)> stop;
    } cases[] = {
        {"paused", [this](bool on) { gc->SetGamePaused(on); }},
        {"time scale 0",
         [&runScale](bool on) {
             if (on)
                 runScale = engine::Time::timeScale();
             engine::Time::SetTimeScale(on ? 0.0f : runScale);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both at once, past the run controller's one-at-a-time rule, to watch both clocks.
        hero->TurnOnMagnet();
        hero->TurnOnState(CharacterStateEnum::HasShield);
        ASSERT_GE(FramesUntil(
                      [&] {
                          return Magnet().currentState() == kActive &&
                                 Shield().currentState() == ShieldState::Active;
                      },
                      120),
                  0);
        Seconds(1.0f);
        const float magnetLeft = Magnet().curTime(), shieldLeft = Shield().currentActiveTime();
        c.stop(true);
        Seconds(5.0f); // long enough for both to end, were they counting
        EXPECT_EQ(Magnet().curTime(), magnetLeft);
        EXPECT_EQ(Magnet().currentState(), kActive);
        EXPECT_EQ(Shield().currentActiveTime(), shieldLeft);
        EXPECT_TRUE(hero->HasShield());
        c.stop(false);
        Seconds(1.0f);
        EXPECT_NEAR(Magnet().curTime(), magnetLeft - 1.0f, 0.02f);
        EXPECT_NEAR(Shield().currentActiveTime(), shieldLeft - 1.0f, 0.02f);
        hero->TurnOffMagnet();
        hero->TurnOffShield();
    }
}

TEST_F(MagnetShieldTest, TheMagnetPullsMagneticPickUpsInsideItsReachOnly) {
    StartRunningNow(); // the hero's body takes part in physics once the run is on
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::MagnetValue));
    ASSERT_GT(FramesUntilMagnetIn(kActive, 60), 0);
    const auto prefabs = MakePickUpPrefabs();
    const Vector3 centre = Field().transform().position();
    // Above the hero, clear of his picker; the reach is 2.5 around the field's middle.
    const struct {
        const char* name;
        const engine::Prefab* prefab;
        engine::Vector2 offset;
        bool pulled;
    } cases[] = {
        {"a coin inside the reach", &prefabs->Coin, {0.0f, 2.1f}, true},
        {"a coin outside the reach", &prefabs->Coin, {0.5f, 3.4f}, false},
        {"a shield inside the reach (not magnetic)", &prefabs->Shield, {0.0f, -2.1f}, false},
    };
    std::vector<PickUp*> placed;
    for (const auto& c : cases) {
        engine::GameObject* go = engine::Resources::Instantiate(*c.prefab);
        go->transform().SetPosition({centre.x + c.offset.x, centre.y + c.offset.y, 0.0f});
        placed.push_back(go->GetComponent<PickUp>());
    }
    Application::RunFrames(4);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Vector3 start{centre.x + cases[i].offset.x, centre.y + cases[i].offset.y, 0.0f};
        const Vector3 moved = placed[i]->transform().position() - start;
        ASSERT_FALSE(placed[i]->IsCollected()); // only the magnet moved it
        if (cases[i].pulled) {
            EXPECT_GT(moved.magnitude(), 0.1f);
            EXPECT_LT(moved.y, -0.1f); // toward the field, below it
        } else {
            EXPECT_EQ(moved.magnitude(), 0.0f);
        }
    }
}

TEST_F(MagnetShieldTest, AHitOrABoostRemovesTheShieldAtOnceFromAnyPhase) {
    auto* controller = hero->GetComponent<CharacterController>();
    int disabled = 0;
    hero->_charAnimCtrl->ShieldDisabled.Add([&] { ++disabled; });
    const struct {
        const char* name;
        std::function<bool()> reached;
        bool hit; // else a boost
    } cases[] = {
        {"a hit while it grows", [this] { return Shield().currentState() == ShieldState::Appear; }, true},
        {"a hit while it blinks", [this] { return Shield().currentActiveTime() < 1.5f; }, true},
        {"a boost while it is up", [this] { return Shield().currentState() == ShieldState::Active; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunUntil([this] { return hero->CanBeHitted(); }, 600));
        ASSERT_TRUE(gc->ItemPicked(PickUpValue::ShieldValue));
        Application::RunFrames(3);
        ASSERT_TRUE(RunUntil(c.reached, 600));
        if (c.hit)
            controller->PlayerHitObstacle(nullptr);
        else
            gc->BoostStarted();
        EXPECT_FALSE(hero->HasShield());
        EXPECT_FALSE(Shield().gameObject().activeSelf());
        EXPECT_EQ(hero->CanBeHitted(), !c.hit); // a hit costs the shield and starts invincibility
        // Gone opaque for the next shield, even when it went mid-blink.
        EXPECT_EQ(Shield()._sprite->color().a, 1.0f);
        if (!c.hit)
            gc->BoostEnded();
    }
    EXPECT_EQ(disabled, 0); // none of them ended by itself
}

TEST_F(ShieldTimingTest, ShieldGrowsTo049BlinksInItsLastTwoSecondsAndReportsItsEndOnlyWhenShrunk) {
    struct Frame {
        ShieldState state;
        float scaleX, alpha, left;
    };
    std::vector<Frame> frames;
    std::vector<float> raisedAt; // the bubble's x scale at each ShieldDisabled
    Shield().ShieldDisabled.Add([&] { raisedAt.push_back(Shield().transform().localScale().x); });
    ASSERT_TRUE(gc->ItemPicked(PickUpValue::ShieldValue));
    while (hero->HasShield() && frames.size() < 400) {
        Application::RunFrame();
        const ShieldController& s = Shield();
        frames.push_back(
            {s.currentState(), s.transform().localScale().x, s._sprite->color().a, s.currentActiveTime()});
    }
    ASSERT_FALSE(hero->HasShield());
    EXPECT_FALSE(Shield().gameObject().activeSelf());
    EXPECT_TRUE(hero->CanBeHitted()); // running out brings no invincibility

    // Grows by the frame time and stops growing at the first scale of 0.49 or more: 10 x 0.0495.
    std::size_t up = 0;
    while (up < frames.size() && frames[up].state == ShieldState::Appear)
        ++up;
    ASSERT_EQ(up, 9u);
    EXPECT_NEAR(frames[up - 1].scaleX, 0.4455f, 1e-4f);
    EXPECT_NEAR(frames[up].scaleX, 0.495f, 1e-4f);
    EXPECT_EQ(frames[up].state, ShieldState::Active);

    // Opaque until its last two seconds, then it blinks between 0.3..0.31 and 0.95..1. The last
    // frame is the one after it was switched off.
    int lows = 0, highs = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const bool blinking = frames[i].left <= 2.0f;
        const bool firstBlink = blinking && (i == 0 || frames[i - 1].left > 2.0f);
        if (!blinking) {
            EXPECT_EQ(frames[i].alpha, 1.0f) << "frame " << i;
        } else if (firstBlink) {
            EXPECT_LT(frames[i].alpha, 1.0f) << "it blinks from its first frame in the last two seconds";
        } else if (i + 2 < frames.size()) {
            const float before = frames[i - 1].alpha, a = frames[i].alpha, after = frames[i + 1].alpha;
            if (a < before && a <= after) {
                ++lows;
                EXPECT_GE(a, 0.3f) << "frame " << i;
                EXPECT_LE(a, 0.31f) << "frame " << i;
            } else if (a > before && a >= after) {
                ++highs;
                EXPECT_GE(a, 0.95f) << "frame " << i;
            }
        }
    }
    EXPECT_GE(lows, 3);
    EXPECT_GE(highs, 2);

    // Shrinks once its time is out, and reports its end once, only when shrunk to 0.01 or less.
    ASSERT_EQ(raisedAt.size(), 1u);
    EXPECT_LE(raisedAt[0], 0.01f);
    int hiding = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i)
        if (frames[i].state == ShieldState::Hide) {
            ++hiding;
            EXPECT_GT(frames[i].scaleX, 0.01f) << "frame " << i;
        }
    EXPECT_GE(hiding, 5);
    EXPECT_NEAR(static_cast<float>(frames.size()) * kFrame, 8.0f + 10.0f * kFrame, 2.0f * kFrame);
}
