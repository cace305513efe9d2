/*
 * Checks what sets an obstacle moving or reacting, how long its move lasts and where it ends.
 * Obstacles are placed from the track's prefabs and their fields set before the next frame, so
 * Start finds the test's values. Moves begin by a direct StartMoving, by Start itself or through a
 * trigger. Triggers are entered by calling OnTriggerEnter2D with a collider on a chosen layer, so
 * nothing has to meet in the scene. Frames then run and the local position of the moved object is
 * read.
 */
#include "game/world/MovingObstacle.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/app/LayersInfo.h"
#include "game/world/ObstacleTrigger.h"
#include "game/world/Stone.h"
#include "game/world/SwingObstacle.h"
#include "game/world/SwingObstacleTrigger.h"
#include "tests/game/world/TrackSceneTest.h"

using engine::GameObject;

namespace {

class MovingObstacleTest : public TrackSceneTest {
protected:
    // Time and Speed give different durations, 1 s against 6 / 2 = 3 s, so the position after a
    // second tells which one was used.
    MovingObstacle* Drone(engine::Vector3 at) {
        GameObject* go = Place(parts->GetObsticlePrefabByName("Drone")->prefab, at);
        auto* d = go->GetComponent<MovingObstacle>();
        d->TargetPos = {0.0f, 6.0f};
        d->Time = 1.0f;
        d->Speed = 2.0f; // 3 s for the 6 units
        d->MoveType = MovementType::OneTime;
        return d;
    }
    float Y(const MovingObstacle& o) const { return o.TargetObject->transform().localPosition().y; }
    /// A collider on a layer, to enter triggers with.
    engine::Collider2D& Toucher(int layer) {
        GameObject* go = GameObject::Create("Toucher");
        go->SetLayer(layer);
        return *go->AddComponent<engine::BoxCollider2D>();
    }
};

} // namespace

TEST_F(MovingObstacleTest, TimeWinsOverSpeedAndWithNeitherFlagItStaysPut) {
    const struct {
        bool time, speed;
        float atOneSecond; // where it is after 1.05 s
        bool arrivesByThree;
    } cases[] = {{true, true, 6.0f, true},
                 {true, false, 6.0f, true},
                 {false, true, -1.0f, true},
                 {false, false, 0.0f, false}};
    for (const auto& c : cases) {
        MovingObstacle* d = Drone({0, 20, 0});
        d->TimeBaseAnim = c.time;
        d->SpeedBaseAnim = c.speed;
        d->StartMoving();
        Seconds(1.05f);
        // A negative entry stands for a place that is not pinned down: there the drone only has to
        // be below 5.
        if (c.atOneSecond >= 0.0f)
            EXPECT_FLOAT_EQ(Y(*d), c.atOneSecond) << c.time << c.speed;
        else
            EXPECT_LT(Y(*d), 5.0f) << "speed-based: still on its way";
        // 3.15 s in all, past the three seconds of the speed-based move.
        Seconds(2.1f);
        EXPECT_FLOAT_EQ(Y(*d), c.arrivesByThree ? 6.0f : 0.0f) << c.time << c.speed;
        // Removed so that the next case's drone, placed at the same spot, starts without it.
        engine::Object::Destroy(&d->gameObject());
    }
}

TEST_F(MovingObstacleTest, AStoneRollsOverItsTimeWhateverItsFlagsSay) {
    GameObject* go = Place(parts->GetObsticlePrefabByName("Stone")->prefab, {0, 0.45f, 0});
    auto* stone = go->GetComponent<Stone>();
    stone->TimeBaseAnim = false;
    stone->SpeedBaseAnim = true;
    // At this speed the 6 units would take 12 s, so arriving within 1.05 s shows that Time was
    // used.
    stone->Speed = 0.5f;
    stone->TargetPos = {-6.0f, 0.0f};
    stone->Time = 1.0f;
    EXPECT_FALSE(stone->StoneAnimator->GetBool("StartRolling"));
    stone->StartMoving();
    EXPECT_TRUE(stone->StoneAnimator->GetBool("StartRolling"));
    Seconds(1.05f);
    EXPECT_FLOAT_EQ(stone->TargetObject->transform().localPosition().x, -6.0f);
}

TEST_F(MovingObstacleTest, EveryActionTriggerEntryRestartsTheMove) {
    MovingObstacle* d = Drone({0, 20, 0});
    d->Time = 2.0f;
    auto* trigger = d->Trigger->gameObject().GetComponent<ObstacleTrigger>();
    engine::Collider2D& feet = Toucher(LayersInfo::WhatIsPlayer);
    engine::Collider2D& action = Toucher(LayersInfo::WhatIsActionTrigger);
    trigger->OnTriggerEnter2D(feet); // not the action trigger: nothing
    EXPECT_EQ(engine::Tween::Count(*d->TargetObject), 0);
    trigger->OnTriggerEnter2D(action);
    Seconds(1.0f);
    const float halfWay = Y(*d);
    EXPECT_NEAR(halfWay, 3.0f, 0.2f);
    trigger->OnTriggerEnter2D(action); // again: a new two-second move from here
    Seconds(1.0f);
    // From 3, half of the remaining 3 gives 4.5; had the second entry been ignored, the drone
    // would already stand at 6.
    EXPECT_NEAR(Y(*d), halfWay + (6.0f - halfWay) / 2.0f, 0.2f); // half of the rest, not there yet
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(Y(*d), 6.0f);
}

TEST_F(MovingObstacleTest, ATriggerLeavesAnObstacleThatMovesOnStartAlone) {
    MovingObstacle* d = Drone({0, 20, 0});
    d->MoveOnStart = true;
    d->MoveType = MovementType::Loop;
    engine::Application::RunFrame(); // Start: it moves
    // Half a second is about the middle of the one-second way up, so the next frame must still
    // raise it.
    Seconds(0.5f);
    const float y = Y(*d);
    d->Trigger->gameObject().GetComponent<ObstacleTrigger>()->OnTriggerEnter2D(
        Toucher(LayersInfo::WhatIsActionTrigger));
    engine::Application::RunFrame();
    EXPECT_GT(Y(*d), y); // still on its way up: no restart from where it was
}

TEST_F(MovingObstacleTest, ReactionsStartTheAnimatorAndAnObstacleWithoutOneIgnoresThem) {
    GameObject* bin = Place(parts->GetObsticlePrefabByName("TrashBin")->prefab, {0, 0, 0});
    auto* obstacle = bin->GetComponent<Obstacle>();
    ASSERT_TRUE(obstacle->ObstclAnimator);
    // The animator stays off until there is a reaction, so the bin keeps its built look up to
    // PlayAnimation.
    EXPECT_FALSE(obstacle->ObstclAnimator->enabled());
    EXPECT_TRUE(bin->transform().Find("Normal")->gameObject().activeSelf()); // as it stands
    EXPECT_FALSE(bin->transform().Find("Hit")->gameObject().activeSelf());
    obstacle->PlayAnimation();
    Seconds(0.1f);
    EXPECT_FALSE(bin->transform().Find("Normal")->gameObject().activeSelf()); // the hit look
    EXPECT_TRUE(bin->transform().Find("Hit")->gameObject().activeSelf());
    GameObject* plain = GameObject::Create("Plain");
    plain->AddComponent<Obstacle>()->PlayAnimation(); // nothing to play: nothing happens

    GameObject* basket = Place(parts->GetObsticlePrefabByName("Swinging")->prefab, {0, 2.85f, 0});
    auto* swing = basket->GetComponent<SwingObstacle>();
    // This trigger answers to the player's own layer, which ObstacleTrigger ignores in favour of
    // the action trigger's.
    basket->transform()
        .Find("SwingTrigger")
        ->gameObject()
        .GetComponent<SwingObstacleTrigger>()
        ->OnTriggerEnter2D(Toucher(LayersInfo::WhatIsPlayer));
    EXPECT_TRUE(swing->ObstclAnimator->enabled());
    Seconds(0.45f);
    EXPECT_NEAR(basket->transform().Find("Arm")->localRotationZ(), 22.0f, 1.0f);
}
