#include "game/character/CharacterController.h"

#include "engine/core/Resources.h"
#include "game/scenes/TrackPrefabs.h"
#include "game/world/PatternPrefabsFactory.h"
#include "tests/game/run/RunSceneTest.h"

#include <cmath>

namespace {

/// A run with a brick block standing on the street just ahead of the hero: its side is a wall
/// as tall as the block (1.5), which he must jump up.
class CharacterControllerTest : public RunSceneTest {
protected:
    void SetUp() override {
        RunSceneTest::SetUp();
        StartRun();
        controller = hero->GetComponent<CharacterController>();
        ASSERT_NE(controller, nullptr);
        const engine::Prefab* block = parts->GetPlatformByType(PlatformType::TripleStaticPlatform);
        ASSERT_NE(block, nullptr);
        engine::GameObject* wall = engine::Resources::Instantiate(*block, nullptr);
        ASSERT_NE(wall, nullptr);
        wallX = hero->transform().position().x + 2.5f;
        wall->transform().SetPosition({wallX + 4.5f, 1.5f, 0.0f}); // top middle of a block 9 wide
        hero->PlayerDead.Add([this] { ++deaths; });
    }
    /// Frames until he stops against the wall; true when he did.
    bool RunIntoTheWall() {
        float last = hero->transform().position().x;
        return RunUntil(
            [&] {
                const float x = hero->transform().position().x;
                const bool stopped = std::fabs(x - last) < 1e-3f && x > wallX - 1.0f;
                last = x;
                return stopped;
            },
            120);
    }

    std::shared_ptr<PatternPrefabsFactory> parts = MakeTrackPrefabs();
    CharacterController* controller = nullptr;
    float wallX = 0.0f;
    int deaths = 0;
};

} // namespace

TEST_F(CharacterControllerTest, AHeroHeldAtAWallFaceForTheLimitIsHitAndTheRunEndsInADeath) {
    ASSERT_TRUE(RunIntoTheWall());
    EXPECT_LT(hero->transform().position().x, wallX);
    EXPECT_GE(gc->GetCurrentHp(), 1.0f);
    // He may stand there a little less than the limit...
    Seconds(CharacterController::kWallHoldLimit - 0.2f);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_GT(controller->HeldAtWallFor(), CharacterController::kWallHoldLimit - 0.3f);
    // ...but not for good: the wall takes his last hit point, he falls and the death is published
    // (the save-me offer follows from there).
    Seconds(0.4f);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_LT(gc->GetCurrentHp(), 1.0f);
    ASSERT_TRUE(RunUntil([this] { return deaths == 1; }, 600));
}

TEST_F(CharacterControllerTest, AJumpUpTheWallWithinTheLimitRunsOnUnhurt) {
    ASSERT_TRUE(RunIntoTheWall());
    Seconds(CharacterController::kWallHoldLimit / 2.0f);
    hero->TurnOnState(CharacterStateEnum::Jumped);
    // He rises along the face, lands on the block and runs on over it.
    ASSERT_TRUE(RunUntil([this] { return hero->transform().position().x > wallX + 2.0f; }, 120));
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(gc->GetCurrentHp(), 1.0f);
    EXPECT_EQ(controller->HeldAtWallFor(), 0.0f);
    Seconds(CharacterController::kWallHoldLimit);
    EXPECT_FALSE(hero->IsDead());
}

TEST_F(CharacterControllerTest, AShieldTakesTheWallsFirstHitAndAnInvincibleHeroIsHitWhenItEnds) {
    hero->TurnOnState(CharacterStateEnum::HasShield);
    ASSERT_TRUE(hero->HasShield());
    ASSERT_TRUE(RunIntoTheWall());
    Seconds(CharacterController::kWallHoldLimit + 0.1f);
    EXPECT_FALSE(hero->HasShield());
    EXPECT_FALSE(hero->IsDead());
    // Invincible (as after a knock-back or a save), he waits at the wall without a hit...
    hero->TurnOnHitted();
    Seconds(2.0f);
    EXPECT_FALSE(hero->IsDead());
    // ...and is hit once it is over and he has stood there the limit.
    ASSERT_TRUE(RunUntil([this] { return hero->IsDead(); }, 240));
}
