#include "engine/anim/ParticleSystem.h"
#include "engine/core/Resources.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/UIModule.h"
#include "game/app/InitManager.h"
#include "game/app/LayersInfo.h"
#include "game/character/BoostDestroyer.h"
#include "game/character/CharacterAnimationController.h"
#include "game/effects/ParticlesController.h"
#include "game/pickups/PickUpObjectFactory.h"
#include "game/run/BoostSlider.h"
#include "game/run/BoostSliderPartsManager.h"
#include "game/run/BoostSliderPrt.h"
#include "game/run/SaveMeScreen.h"
#include "game/run/SaveMeSlider.h"
#include "game/run/UIController.h"
#include "game/scenes/MainSceneBuilder.h"
#include "game/scenes/PickUpPrefabs.h"
#include "game/world/Obstacle.h"
#include "tests/game/run/RunSceneTest.h"

#include <cmath>

using engine::Application;
using engine::Vector3;

namespace {

class BoostTest : public RunSceneTest {
protected:
    void SetUp() override {
        // The interface lays the meter out, so that its screen position is real.
        Application::AddModule(std::make_unique<engine::UIModule>());
        RunSceneTest::SetUp();
        // The truck stands still: the run does not start and nothing but the boost changes the
        // hero's state.
        intro = engine::GameObject::FindObjectOfType<InitManager>();
        ASSERT_NE(intro, nullptr);
        intro->_trackSpeed = 0.0f;
        ui = gc->_uiController.get();
        ASSERT_NE(ui, nullptr);
        ASSERT_TRUE(ui->BoostSlider);
        meter = ui->BoostSlider.get();
        Application::RunFrame(); // the meter makes its parts on its first frame
        ASSERT_NE(meter->boostInfo(), nullptr);
        ASSERT_EQ(Parts().size(), 5u);
    }
    const BoostSliderPartsManager& Info() const { return *meter->boostInfo(); }
    const std::vector<engine::Ref<BoostSliderPrt>>& Parts() const { return Info().activeParts(); }
    float Width(std::size_t i) const { return Parts()[i]->maskWidth(); }
    bool MeterShown() const { return meter->_boostSlider->activeSelf(); }
    BoostDestroyer& Bubble() const { return *hero->_charAnimCtrl->_boostEffect; }
    /// Frames run until the condition held; -1 when it did not within the limit.
    template <class F> int FramesUntil(F condition, int limit) {
        for (int i = 0; i <= limit; ++i) {
            if (condition())
                return i;
            Application::RunFrame();
        }
        return -1;
    }
    /// Five arrivals 0.4 s apart; returns the frames from the fifth to the boost's start.
    int FillFiveAndWaitForBoost() {
        for (int i = 0; i < 5; ++i) {
            ui->AddBoostMeterValue();
            if (i < 4)
                Seconds(0.4f);
        }
        return FramesUntil([this] { return hero->Boosted(); }, 60);
    }
    void ExpectEmptyAndHidden() const {
        EXPECT_FALSE(MeterShown());
        EXPECT_EQ(Info().lastFilledObj(), 0);
        EXPECT_EQ(Info().currentPart(), nullptr);
        for (std::size_t i = 0; i < Parts().size(); ++i)
            EXPECT_FLOAT_EQ(Width(i), Parts()[i]->_minMaskValue) << "part " << i;
    }

    InitManager* intro = nullptr;
    UIController* ui = nullptr;
    BoostSlider* meter = nullptr;
};

TEST_F(BoostTest, FiveArrivalsBoostAfterTheLastFillForFiveUnpausedRealSecondsThenCountAgain) {
    constexpr int kFillFrames = 18;   // 0.3 s at 60 frames a second
    constexpr int kDrainFrames = 300; // 5 x 1 s of real time
    const struct {
        const char* name;
        float timeScale;
        int pausedFrames; // paused this long, 1 s into the boost
    } cases[] = {
        {"normal speed", 1.0f, 0},
        {"game twice as fast", 2.0f, 0},
        {"half speed with a 2 s pause", 0.5f, 120},
    };
    int boosts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Time::SetTimeScale(c.timeScale);
        EXPECT_FALSE(MeterShown());
        ui->AddBoostMeterValue();
        EXPECT_TRUE(MeterShown()); // a hidden meter shows with the next arrival
        Seconds(0.4f);
        EXPECT_FLOAT_EQ(Width(0), Parts()[0]->_maxMaskValue);
        for (int i = 1; i < 5; ++i) {
            ui->AddBoostMeterValue();
            if (i < 4)
                Seconds(0.4f);
        }
        EXPECT_FALSE(hero->Boosted());
        const int toStart = FramesUntil([this] { return hero->Boosted(); }, 60);
        EXPECT_NEAR(toStart, kFillFrames, 2);
        EXPECT_EQ(meter->boostsStarted(), ++boosts);
        EXPECT_TRUE(Bubble().gameObject().activeSelf());
        // An arrival while boosted adds nothing.
        gc->ChangeBoostMeter();
        EXPECT_EQ(Info().lastFilledObj(), 3);

        int frames = 0;
        if (c.pausedFrames > 0) {
            Seconds(1.0f);
            frames += 60;
            gc->SetGamePaused(true);
            engine::Time::SetTimeScale(0.0f);
            Application::RunFrames(c.pausedFrames);
            gc->SetGamePaused(false);
            engine::Time::SetTimeScale(c.timeScale);
        }
        frames += FramesUntil([this] { return !hero->Boosted(); }, kDrainFrames + 60);
        // Each drain step may run a frame long; a pause is checked every 0.1 s of game time.
        const float slack = 6.0f + (c.pausedFrames > 0 ? 6.0f / c.timeScale : 0.0f);
        EXPECT_NEAR(frames, kDrainFrames, slack);
        ExpectEmptyAndHidden();
        EXPECT_FALSE(Bubble().gameObject().activeSelf());
    }
}

TEST_F(BoostTest, AnArrivalWhileAPartFillsCompletesItAtOnceAndFillsTheNext) {
    ui->AddBoostMeterValue();
    Application::RunFrames(5); // a third of the way
    EXPECT_GT(Width(0), Parts()[0]->_minMaskValue);
    EXPECT_LT(Width(0), Parts()[0]->_maxMaskValue * 0.5f);
    ui->AddBoostMeterValue();
    EXPECT_FLOAT_EQ(Width(0), Parts()[0]->_maxMaskValue);
    EXPECT_EQ(Info().lastFilledObj(), 2);
    EXPECT_EQ(Info().currentPart(), Parts()[1].get());
    Application::RunFrames(3);
    EXPECT_GT(Width(1), Parts()[1]->_minMaskValue);
    EXPECT_LT(Width(1), Parts()[1]->_maxMaskValue);
    EXPECT_FLOAT_EQ(Width(0), Parts()[0]->_maxMaskValue); // the finished part stays full
    // A sixth arrival while the fifth still fills changes nothing: the fifth still starts the boost.
    for (int i = 0; i < 3; ++i)
        ui->AddBoostMeterValue();
    ui->AddBoostMeterValue();
    EXPECT_EQ(Info().lastFilledObj(), 5);
    EXPECT_GT(FramesUntil([this] { return hero->Boosted(); }, 30), 0);
}

TEST_F(BoostTest, TheHerosDeathEmptiesAndHidesTheMeterFromAnyState) {
    const struct {
        const char* name;
        bool boosted;
    } cases[] = {{"while filling", false}, {"while draining", true}};
    // The offer stays open over the waits: run out, it would end the run and hide the display.
    ui->_saveMeScreen->_slider->_decreaseTime = 60.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hero->SaveCharacter(); // alive again after the previous case
        Application::RunFrame();
        if (c.boosted) {
            ASSERT_GE(FillFiveAndWaitForBoost(), 0);
            Seconds(1.5f);
        } else {
            ui->AddBoostMeterValue();
            Seconds(0.4f);
            ui->AddBoostMeterValue();
            Application::RunFrames(5);
        }
        const int boosts = meter->boostsStarted();
        hero->SetPlayerDead();
        hero->PublishPlayerDead();
        ExpectEmptyAndHidden();
        // Nothing left running fills, drains or ends a boost later.
        Seconds(6.0f);
        ExpectEmptyAndHidden();
        EXPECT_EQ(meter->boostsStarted(), boosts);
    }
    // Saved, the hero keeps no bubble, and five arrivals start the next boost.
    hero->SaveCharacter();
    Application::RunFrames(2);
    EXPECT_FALSE(Bubble().gameObject().activeSelf());
    EXPECT_GE(FillFiveAndWaitForBoost(), 0);
}

TEST_F(BoostTest, TheBubbleRidesTwoUnitsAheadAtHeightZeroAndDestroysObstaclesWhileBoosted) {
    intro->_trackSpeed = RunTuning::truckSpeed;
    StartRun(); // the hero's body takes part in physics once the run is on
    const float hp = gc->GetCurrentHp();
    gc->BoostStarted();
    ASSERT_TRUE(hero->Boosted());
    EXPECT_TRUE(Bubble().gameObject().activeSelf());
    Seconds(0.5f);
    const Vector3 s = Bubble().transform().localScale();
    EXPECT_GT(s.x, 1.49f);
    EXPECT_LT(s.x, 1.6f);
    // In the air as well as on the ground it stays at height 0, two units ahead.
    for (int jumpFrames : {0, 15}) {
        if (jumpFrames > 0) {
            hero->TurnOnState(CharacterStateEnum::Jumped);
            Application::RunFrames(jumpFrames);
        }
        const Vector3 b = Bubble().transform().position();
        EXPECT_NEAR(b.x, hero->transform().position().x + BoostDestroyer::kAhead, 0.01f);
        EXPECT_FLOAT_EQ(b.y, 0.0f);
    }
    EXPECT_GT(hero->transform().position().y, 0.5f); // the hero really was in the air

    // An obstacle in the bubble's way, well above the ground, out of the hero's own reach.
    engine::GameObject* go = engine::GameObject::Create("Obstacle");
    go->SetLayer(LayersInfo::WhatIsObsticle);
    go->transform().SetPosition({hero->transform().position().x + 6.0f, -0.6f, 0.0f});
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->SetSize({0.5f, 0.5f});
    box->SetIsTrigger(true);
    engine::Ref<Obstacle> obstacle = go->AddComponent<Obstacle>();
    EXPECT_TRUE(RunUntil([&] { return !obstacle; }, 90));
    EXPECT_EQ(gc->GetCurrentHp(), hp);
    EXPECT_TRUE(hero->Boosted());
}

TEST_F(BoostTest, ACollectedBoostPickUpFillsOnePartThroughTheParticlesFlight) {
    intro->_trackSpeed = RunTuning::truckSpeed;
    StartRun();
    const auto prefabs = MakePickUpPrefabs();
    engine::GameObject* go = engine::Resources::Instantiate(prefabs->Boost);
    ASSERT_NE(go, nullptr);
    const Vector3 at = hero->transform().position();
    go->transform().SetPosition({at.x + 0.1f, at.y + 0.75f, 0.0f}); // on the hero's picker
    ASSERT_NE(ParticlesController::Instance, nullptr);
    // The particle flies first: the meter fills only on its arrival.
    ASSERT_TRUE(RunUntil([] { return !ParticlesController::Instance->boostParticles().empty(); }, 10));
    EXPECT_FALSE(MeterShown());
    EXPECT_EQ(Info().lastFilledObj(), 0);
    ASSERT_TRUE(RunUntil([this] { return Info().lastFilledObj() == 1; }, 120));
    // It arrived where the meter is now.
    const engine::Vector2 target = ui->GetBoostSliderPosition();
    const Vector3 particle = ParticlesController::Instance->boostParticles()[0]->transform().position();
    EXPECT_LT((engine::Vector2{particle.x, particle.y} - target).magnitude(), 1.0f);
    // The meter sits in the upper half of the view.
    EXPECT_GT(target.y, camera->transform().position().y);
    EXPECT_TRUE(MeterShown());
    Seconds(0.4f);
    EXPECT_FLOAT_EQ(Width(0), Parts()[0]->_maxMaskValue);
    EXPECT_FLOAT_EQ(Width(1), Parts()[1]->_minMaskValue);
    EXPECT_EQ(Info().lastFilledObj(), 1);
}

} // namespace
