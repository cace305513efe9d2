#include "engine/anim/Tween.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CharacterAnimationController.h"
#include "game/character/CharacterController.h"
#include "game/character/GroundColliderChecker.h"
#include "tests/game/run/RunSceneTest.h"

#include <string>
#include <vector>

namespace {
/// Put on a piece of ground: the order in which pieces begin to touch the hero, and the step.
class GroundTouchLog final : public engine::Component {
public:
    static inline std::vector<std::string> order;
    static inline std::vector<std::int64_t> steps;
    static inline GroundColliderChecker* feet = nullptr;
    /// The feet's goingFromTop once the step that began the touches has delivered them all.
    static inline int fromTopAfterStep = -1;
    void OnEnable() override { StartRoutine(WatchSteps()); }
    void OnCollisionEnter2D(const engine::Collision2D&) override {
        order.push_back(gameObject().name());
        steps.push_back(engine::Time::fixedStepCount());
    }

private:
    engine::Routine WatchSteps() {
        for (;;) {
            co_await engine::WaitForFixedUpdate{};
            if (!order.empty() && fromTopAfterStep < 0)
                fromTopAfterStep = feet->goingFromTop ? 1 : 0;
        }
    }
};

class CharacterStateTest : public RunSceneTest {
protected:
    engine::Rigidbody2D& Body() const { return *hero->_characterRb; }
    engine::BoxCollider2D& Picker() const { return *hero->_picker; }
};
} // namespace

TEST_F(CharacterStateTest, JumpAndCrouchAreRefusedUntilTheCameraFollows) {
    ASSERT_FALSE(gc->IsCameraFolloving());
    hero->TurnOnState(CharacterStateEnum::Jumped);
    hero->TurnOnState(CharacterStateEnum::CrouchOn);
    EXPECT_FALSE(hero->jumped);
    EXPECT_FALSE(hero->crouchPressed);
}

TEST_F(CharacterStateTest, TwoJumpsFromTheGroundThenRefusedUntilTheRunResumes) {
    StartRun();
    int presses = 0;
    hero->JumpPressed.Add([&] { ++presses; });
    hero->TurnOnState(1);
    engine::Application::RunFrames(2);
    // One step of the jump force (700 x 0.02 / mass), less the gravity of the steps since.
    const float vy = Body().velocity().y;
    EXPECT_LE(vy, 700.0f / Body().mass() * 0.02f + 1e-3f);
    EXPECT_GT(vy, 700.0f / Body().mass() * 0.02f - 34.0f * 0.06f);
    Seconds(0.3f);
    hero->TurnOnState(1); // double jump
    Seconds(0.1f);
    hero->TurnOnState(1); // third: refused
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(hero->extraJumpsValue, 0);
    // Back on the ground, the count refills only once the run animation restarts.
    ASSERT_TRUE(RunUntil([this] { return hero->extraJumpsValue == 2; }, 300));
    auto* anim = hero->_charAnimCtrl.get();
    EXPECT_EQ(anim->lastAnimName(), "Run");
    EXPECT_FALSE(hero->jumped);
}

TEST_F(CharacterStateTest, ASingleJumpFeelsLikeARunners) {
    StartRun();
    const float ground = hero->transform().position().y;
    hero->TurnOnState(1);
    float top = ground;
    int airborne = 0;
    // The jump's force goes in at the next physics step, which not every frame has.
    ASSERT_TRUE(RunUntil([&] { return hero->transform().position().y > ground + 0.01f; }, 3));
    while (airborne < 200 && hero->transform().position().y > ground + 0.01f) {
        top = std::max(top, hero->transform().position().y);
        engine::Application::RunFrame();
        ++airborne;
    }
    EXPECT_GT(top - ground, 2.5f);
    EXPECT_LT(top - ground, 3.1f);
    EXPECT_NEAR(airborne / 60.0f, 0.8f, 0.1f);
}

TEST_F(CharacterStateTest, TwoPressesBeforeOnePhysicsStepAreOneJump) {
    StartRun();
    int presses = 0;
    hero->JumpPressed.Add([&] { ++presses; });
    hero->TurnOnState(1);
    hero->TurnOnState(1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(hero->extraJumpsValue, 1);
    const std::int64_t step = engine::Time::fixedStepCount();
    ASSERT_TRUE(RunUntil([step] { return engine::Time::fixedStepCount() > step; }, 5));
    EXPECT_LE(Body().velocity().y, 700.0f / Body().mass() * 0.02f + 1e-3f);
    // The kept jump is there once the step has used the first one.
    hero->TurnOnState(1);
    EXPECT_EQ(presses, 2);
}

TEST_F(CharacterStateTest, CrouchShrinksThePickerAndPullsDownAndAJumpIsRefusedMeanwhile) {
    StartRun();
    int crouches = 0;
    hero->CrouchPressed.Add([&] { ++crouches; });
    hero->TurnOnState(2);
    EXPECT_FLOAT_EQ(Picker().offset().y, -0.3f);
    EXPECT_FLOAT_EQ(Picker().size().y, 0.9f);
    EXPECT_FLOAT_EQ(Body().gravityScale(), 7.0f);
    hero->TurnOnState(1);
    EXPECT_FALSE(hero->jumped);
    hero->TurnOnState(2); // again: sound, collider and animation repeat
    EXPECT_EQ(crouches, 2);
    Seconds(0.5f);
    EXPECT_EQ(hero->_charAnimCtrl->lastAnimName(), "Slide_in_action"); // the slide loop once grounded
    hero->TurnOffState(2);
    EXPECT_FLOAT_EQ(Picker().offset().y, 0.0f);
    EXPECT_FLOAT_EQ(Picker().size().y, 1.5f);
    EXPECT_FLOAT_EQ(Body().gravityScale(), 1.0f);
}

TEST_F(CharacterStateTest, KnockBackHaltsAndInvincibilityFollowGameTime) {
    StartRun();
    gc->AddHp(1);
    engine::Time::SetTimeScale(2.0f); // a later difficulty step
    hero->TurnOnState(CharacterStateEnum::Hitted);
    EXPECT_TRUE(hero->StopedMoving());
    EXPECT_FALSE(gc->IsCameraFolloving());
    EXPECT_FALSE(hero->CanBeHitted());
    engine::Application::RunFrames(2);
    EXPECT_NEAR(Body().velocity().x, -240.0f / Body().mass() * 0.02f, 0.5f);
    Seconds(0.34f); // with the two frames above, 0.73 s of game time
    EXPECT_TRUE(hero->StopedMoving());
    Seconds(0.05f); // 0.83 s
    EXPECT_FALSE(hero->StopedMoving());
    Seconds(0.75f); // 2.26 s of game time in all
    EXPECT_FALSE(hero->CanBeHitted());
    Seconds(0.15f);
    EXPECT_TRUE(hero->CanBeHitted());
}

TEST_F(CharacterStateTest, DeathFallOutAndSaveMe) {
    StartRun();
    int deaths = 0;
    hero->PlayerDead.Add([&] { ++deaths; });
    hero->SetPlayerDead();
    EXPECT_TRUE(hero->IsDead());
    EXPECT_FALSE(hero->_groundChecker->GroundCollider->enabled());
    hero->TurnOnState(1); // ignored while dead
    EXPECT_FALSE(hero->jumped);
    // He is flung up and back, falls out of the world and the death is published.
    ASSERT_TRUE(RunUntil([&] { return deaths == 1; }, 600));
    EXPECT_TRUE(Body().isKinematic());
    const auto spawn = camera->GetSpawnTriggerPointPosition();
    EXPECT_NEAR(hero->transform().position().x, spawn.x, 1e-3f);

    hero->SaveCharacter();
    EXPECT_FALSE(hero->IsDead());
    EXPECT_FALSE(Body().isKinematic());
    EXPECT_FALSE(hero->CanBeHitted());
    EXPECT_EQ(gc->GetCurrentHp(), 1.0f);                                    // from 0 back to 1
    ASSERT_TRUE(RunUntil([this] { return gc->IsCameraFolloving(); }, 600)); // runs back into view
}

TEST_F(CharacterStateTest, FallingOffTheEndOfTheGroundEndsInPlayerDead) {
    StartRun();
    int deaths = 0;
    hero->PlayerDead.Add([&] { ++deaths; });
    ASSERT_TRUE(RunUntil([&] { return deaths > 0; }, 1200));
    EXPECT_TRUE(hero->IsDead());
}

TEST_F(CharacterStateTest, BlinkEndsOnTheNormalColourAfterInvincibility) {
    StartRun();
    auto* anim = hero->_charAnimCtrl.get();
    ASSERT_NE(anim->armature(), nullptr);
    hero->TurnOnHitted();
    Seconds(0.45f);
    EXPECT_FALSE(anim->armature()->GetColor() == anim->_mainColor); // pulsing
    Seconds(3.0f);
    EXPECT_TRUE(anim->armature()->GetColor() == anim->_mainColor);
}

TEST_F(CharacterStateTest, OverlappingInvincibilityIsOnePeriodWithOneBlinkFromTheLatestStart) {
    StartRun();
    auto* anim = hero->_charAnimCtrl.get();
    ASSERT_NE(anim->armature(), nullptr);
    hero->TurnOnHitted();
    Seconds(1.0f);
    hero->TurnOnHitted(); // a second period starts (a boost's end, a save) while the first runs
    for (int frame = 0; frame < 60; ++frame) {
        engine::Application::RunFrame();
        ASSERT_LE(engine::Tween::Count(anim->gameObject()), 1) << "frame " << frame; // one blink cycle
    }
    // The first period would have ended 2.5 s after its start; the second one holds.
    Seconds(0.7f); // 2.7 s after the first start, 1.7 s after the second
    EXPECT_FALSE(hero->CanBeHitted());
    EXPECT_EQ(engine::Tween::Count(anim->gameObject()), 1);
    Seconds(1.0f); // 2.7 s after the second
    EXPECT_TRUE(hero->CanBeHitted());
    Seconds(0.7f);
    EXPECT_TRUE(anim->armature()->GetColor() == anim->_mainColor);
    EXPECT_EQ(engine::Tween::Count(anim->gameObject()), 0);
}

TEST_F(CharacterStateTest, ASavedHeroMayJumpAtOnceButAKnockBackWaitsForTheCamera) {
    StartRun();
    int deaths = 0;
    hero->PlayerDead.Add([&] { ++deaths; });
    hero->SetPlayerDead();
    ASSERT_TRUE(RunUntil([&] { return deaths == 1; }, 600));
    hero->SaveCharacter();
    ASSERT_FALSE(gc->IsCameraFolloving()); // he comes back left of the screen
    EXPECT_TRUE(hero->ControlsAccepted());
    ASSERT_TRUE(RunUntil([this] { return hero->extraJumpsValue == 2; }, 300)); // landed
    ASSERT_FALSE(gc->IsCameraFolloving());
    hero->TurnOnState(CharacterStateEnum::Jumped);
    EXPECT_TRUE(hero->jumped);
    // A knock-back still takes the controls until the camera follows him again.
    ASSERT_TRUE(RunUntil([this] { return gc->IsCameraFolloving() && hero->extraJumpsValue == 2; }, 600));
    gc->AddHp(1);
    hero->TurnOnState(CharacterStateEnum::Hitted);
    EXPECT_FALSE(hero->ControlsAccepted());
}

TEST_F(CharacterStateTest, KeysDriveTheHeroOnceTheRunHasStarted) {
    using engine::Input;
    using engine::KeyCode;
    Input::InjectKey(KeyCode::Space, true); // before the start the controls are off
    engine::Application::RunFrame();
    Input::InjectKey(KeyCode::Space, false);
    EXPECT_FALSE(hero->jumped);
    StartRun();
    Input::InjectKey(KeyCode::Space, true);
    engine::Application::RunFrame();
    Input::InjectKey(KeyCode::Space, false);
    engine::Application::RunFrame();
    EXPECT_TRUE(hero->jumped);
    ASSERT_TRUE(RunUntil([this] { return hero->extraJumpsValue == 2; }, 300));
    Input::InjectKey(KeyCode::DownArrow, true); // crouch while held
    engine::Application::RunFrames(3);
    EXPECT_TRUE(hero->crouchPressed);
    Input::InjectKey(KeyCode::DownArrow, false);
    engine::Application::RunFrame();
    EXPECT_FALSE(hero->crouchPressed);
}

TEST_F(CharacterStateTest, ALandingDecidesAmongGroundContactsBegunInOneStep) {
    // The feet begin to touch a ledge from above and a one-way platform from inside it (passing
    // from below) in the same physics step. Whichever the physics world reports last, he landed.
    StartRun();
    auto* feet = dynamic_cast<engine::BoxCollider2D*>(hero->_groundChecker->GroundCollider.get());
    ASSERT_NE(feet, nullptr);
    bool landingLast = false, passLast = false;
    for (bool ledgeFirst : {true, false}) {
        for (float ahead : {0.0f, 0.2f, 0.4f}) {
            SCOPED_TRACE(std::string(ledgeFirst ? "ledge made first" : "platform made first") + ", " +
                         std::to_string(ahead) + " ahead");
            const engine::Vector2 middle = engine::Vector2(feet->transform().position()) + feet->offset();
            const float bottom = middle.y - feet->size().y / 2.0f;
            auto make = [&](const char* name, float top, float height, bool oneWay) {
                engine::GameObject* piece = engine::GameObject::Create(name);
                piece->SetLayer(LayersInfo::WhatIsGround);
                piece->transform().SetPosition({middle.x + ahead, top - height / 2.0f, 0.0f});
                piece->AddComponent<engine::BoxCollider2D>()->SetSize({1.0f, height});
                if (oneWay)
                    piece->AddComponent<engine::PlatformEffector2D>();
                piece->AddComponent<GroundTouchLog>();
                return piece;
            };
            GroundTouchLog::order.clear();
            GroundTouchLog::steps.clear();
            GroundTouchLog::feet = hero->_groundChecker.get();
            GroundTouchLog::fromTopAfterStep = -1;
            std::vector<engine::GameObject*> pieces;
            for (int i = 0; i < 2; ++i)
                pieces.push_back((i == 0) == ledgeFirst ? make("Ledge", bottom + 0.01f, 0.2f, false)
                                                        : make("Platform", bottom + 0.3f, 0.6f, true));
            ASSERT_TRUE(RunUntil([] { return GroundTouchLog::fromTopAfterStep >= 0; }, 10));
            ASSERT_EQ(GroundTouchLog::order.size(), 2u) << "both should begin to touch in one step";
            ASSERT_EQ(GroundTouchLog::steps.front(), GroundTouchLog::steps.back());
            (GroundTouchLog::order.back() == "Ledge" ? landingLast : passLast) = true;
            EXPECT_EQ(GroundTouchLog::fromTopAfterStep, 1);
            for (engine::GameObject* piece : pieces)
                engine::Object::DestroyImmediate(piece);
            Seconds(0.3f);
        }
    }
    EXPECT_TRUE(landingLast) << "no case had the ledge reported last";
    EXPECT_TRUE(passLast) << "no case had the platform reported last";
}
