/*
 * Steps the engine frame by frame and checks where a child object stands while a tween or a
 * PlatformMovement component moves it. The fixture hangs that object under a parent far from the
 * origin and reads its local x, so a move made in world space would be far out. Tweens are checked
 * by position and by how many are still running. The platform tests set their references first,
 * because Start runs in the first frame.
 */
#include "game/world/MoveSceneObject.h"

#include "engine/anim/AnimationModules.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/world/PlatformMovement.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using engine::GameObject;

namespace {

class MoveSceneObjectTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::AddAnimationModules();
        EngineTest::SetUp();
        parent = GameObject::Create("Parent");
        parent->transform().SetPosition({100.0f, 50.0f, 0.0f});
        mover = GameObject::Create("Lift", &parent->transform());
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
    }
    float X() const { return mover->transform().localPosition().x; }
    // Turns seconds into frames at 60 a second; adding 0.5 rounds to the nearest, so a product
    // just under a whole number loses no frame. 1.9 s gives 114 frames.
    static void Seconds(float s) { engine::Application::RunFrames(static_cast<int>(s * 60.0f + 0.5f)); }

    GameObject* parent = nullptr;
    GameObject* mover = nullptr;
};

} // namespace

TEST_F(MoveSceneObjectTest, OneTimeMovesTheLocalPositionOnceWithEaseInOut) {
    MoveSceneObject::TweenMoveTo(MovementType::OneTime, mover, {4.0f, 0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(engine::Tween::Count(*mover), 1);
    Seconds(0.25f);
    EXPECT_GT(X(), 0.0f);
    EXPECT_LT(X(), 1.0f * 0.5f); // eased in: well behind a steady 1.0 at a quarter of the time
    Seconds(0.25f);
    EXPECT_NEAR(X(), 2.0f, 0.15f); // half way at half time
    // That makes 1.1 s in all, past the one-second move, so the end value can be compared exactly.
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(X(), 4.0f);
    EXPECT_EQ(engine::Tween::Count(*mover), 0);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(X(), 4.0f); // once only
}

TEST_F(MoveSceneObjectTest, LoopGoesBackAndForthUntilStoppedByItsName) {
    MoveSceneObject::TweenMoveTo(MovementType::Loop, mover, {4.0f, 0.0f, 0.0f}, 1.0f);
    // A single leg takes the full second, so x is 4 after 1 s, 0 after 2 s and half way out again
    // after 2.5 s.
    Seconds(1.0f);
    EXPECT_NEAR(X(), 4.0f, 0.05f);
    Seconds(1.0f);
    EXPECT_NEAR(X(), 0.0f, 0.05f);
    Seconds(0.5f);
    EXPECT_NEAR(X(), 2.0f, 0.15f);
    EXPECT_EQ(MoveSceneObject::MoveTweenName(*mover), "Lift_move");
    engine::Tween::StopByName(*mover, "Lift_move");
    // Read after the stop; a loop still running would go on from about 2 towards 4.
    const float stopped = X();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(X(), stopped);
}

TEST_F(MoveSceneObjectTest, SpeedGivesTheDurationAndAMissingTargetDoesNothing) {
    MoveSceneObject::TweenMoveToWithSpeed(MovementType::OneTime, mover, {6.0f, 0.0f, 0.0f}, 3.0f); // 2 s
    Seconds(1.9f);
    EXPECT_LT(X(), 6.0f);
    Seconds(0.2f);
    EXPECT_FLOAT_EQ(X(), 6.0f);
    MoveSceneObject::TweenMoveTo(MovementType::Loop, nullptr, {1.0f, 0.0f, 0.0f}, 1.0f);
    MoveSceneObject::TweenMoveToWithSpeed(MovementType::Loop, nullptr, {1.0f, 0.0f, 0.0f}, 1.0f);
    // The one-time move has ended, so zero also shows that neither call without a target left a
    // tween.
    EXPECT_EQ(engine::Tween::Count(), 0);
}

TEST_F(MoveSceneObjectTest, APlatformMovementWithCloseEndsSwapsItsDestinationEveryFrame) {
    // A and B are only 0.05 apart, under the 0.1 that counts as arrival, so either end is reached
    // from the other in a single frame.
    GameObject* a = GameObject::Create("A", &parent->transform());
    GameObject* b = GameObject::Create("B", &parent->transform());
    b->transform().SetLocalPosition({0.05f, 0.0f, 0.0f});
    auto* m = parent->AddComponent<PlatformMovement>();
    m->transformA = &a->transform();
    m->transformB = &b->transform();
    m->childTransform = &mover->transform();
    m->speed = 2.0f;
    engine::Application::RunFrame(); // Start, then the first move: within 0.1 of B, so A is next
    const engine::Vector3 posA = a->transform().localPosition(), posB = b->transform().localPosition();
    EXPECT_EQ(m->nexPos, posA);
    engine::Application::RunFrame();
    EXPECT_EQ(m->nexPos, posB);
    engine::Application::RunFrame();
    EXPECT_EQ(m->nexPos, posA);
}

TEST_F(MoveSceneObjectTest, APlatformMovementGoesSteadilyBetweenItsEnds) {
    GameObject* a = GameObject::Create("A", &parent->transform());
    GameObject* b = GameObject::Create("B", &parent->transform());
    b->transform().SetLocalPosition({3.0f, 0.0f, 0.0f});
    auto* m = parent->AddComponent<PlatformMovement>();
    m->transformA = &a->transform();
    m->transformB = &b->transform();
    m->childTransform = &mover->transform();
    m->speed = 2.0f;
    Seconds(0.75f);
    EXPECT_NEAR(X(), 1.5f, 0.05f); // 2 units per second, no easing
    Seconds(1.0f); // it turns within 0.1 of B (2.9, after 1.45 s), then comes back at the same speed
    // Of the 1.75 s, 0.3 s belong to the way back; at 2 units per second that takes 0.6 off 2.9,
    // so x should be near 2.3.
    EXPECT_NEAR(X(), 2.9f - 2.0f * (1.75f - 1.45f), 0.1f);
}
