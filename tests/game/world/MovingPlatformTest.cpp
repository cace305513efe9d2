/*
 * Sends a running hero over platforms that move or fall and checks when he is carried, when he is
 * let go and what a trigger starts. Riding shows as the hero's transform hanging under the
 * platform, release as his parent being null again. Platform fields are set straight after
 * placing, before frames run. Waits on a condition have an upper limit, so a platform that does
 * not react fails the test instead of hanging it. The last test sends the fields through JSON into
 * a second platform.
 */
#include "game/world/MovingPlatform.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/io/JsonUtility.h"
#include "engine/physics/Collider2D.h"
#include "game/world/FallingPlatform.h"
#include "game/world/PlatformData.h"
#include "tests/game/world/TrackSceneTest.h"

using engine::GameObject;

namespace {

// The parameter says whether the hero is boosted, so the ferry's speed is checked at both of his
// paces, 6 and 9 units a second.
class FerryTest : public TrackSceneTest, public ::testing::WithParamInterface<bool> {};
class MovingPlatformTest : public TrackSceneTest {};

} // namespace

TEST_P(FerryTest, CarriesTheHeroAtHisRunningSpeedAndReleasesHimExactlyAtItsTarget) {
    const bool boosted = GetParam();
    StartRun();
    hero->SetBoosted(boosted);
    const float x0 = hero->transform().position().x + 3.0f;
    GameObject* ferry =
        Place(*parts->GetPlatformByType(PlatformType::MovingWithPlayerPlatform, 2), {x0 + 3.0f, 0, 0});
    auto* platform = ferry->GetComponent<MovingPlatform>();
    platform->Target = {12.0f, 0.0f, 0.0f};
    ASSERT_TRUE(RunUntil([this] { return hero->StopedMoving(); }, 120));
    EXPECT_EQ(platform->characterState(), hero);
    EXPECT_NE(hero->transform().parent(), nullptr); // he rides the ferry
    // Starting a few frames later keeps the boarding itself out of the measured speed.
    engine::Application::RunFrames(3);
    const float startX = hero->transform().position().x;
    // Taking the elapsed time from the engine's clock keeps the quotient right however many frames
    // the half second comes to.
    const double startT = engine::Time::time();
    Seconds(0.5f);
    const float speed =
        (hero->transform().position().x - startX) / static_cast<float>(engine::Time::time() - startT);
    EXPECT_NEAR(speed, boosted ? 9.0f : 6.0f, 0.15f);
    EXPECT_TRUE(hero->StopedMoving()); // he does not run on his own meanwhile
    ASSERT_TRUE(RunUntil([this] { return !hero->StopedMoving(); }, 300));
    EXPECT_EQ(platform->PlatformObj->transform().localPosition(), platform->Target);
    EXPECT_EQ(hero->transform().parent(), nullptr); // let go: he runs on
    const float released = hero->transform().position().x;
    Seconds(0.3f);
    EXPECT_GT(hero->transform().position().x, released + 1.0f);
}

// The last argument builds the suffix of the test name, which must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(BoostedOrNot, FerryTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Boosted" : "Running";
                         });

TEST_F(MovingPlatformTest, AOneShotTriggerMovesThePlatformWhenTheActionTriggerEntersIt) {
    StartRun();
    const float x = hero->transform().position().x + 8.0f;
    GameObject* go = Place(*parts->GetPlatformByType(PlatformType::SingleMovingPlatform), {x, -3.0f, 0});
    auto* platform = go->GetComponent<MovingPlatform>();
    platform->Target = {0.0f, 3.0f, 0.0f};
    platform->TimeForAnimation = 0.5f;
    // With the platform 8 units ahead, this puts the trigger about 3 units ahead of the hero; ten
    // frames at 6 units a second cover only 1.
    platform->Trigger->SetLocalPosition({-5.0f, 0.0f, 0.0f});
    platform->Trigger->gameObject().SetActive(true);
    engine::Application::RunFrames(10);
    EXPECT_FLOAT_EQ(platform->PlatformObj->transform().localPosition().y, 0.0f); // not yet reached
    // The trigger going inactive is the sign that it has fired.
    ASSERT_TRUE(RunUntil([&] { return !platform->Trigger->gameObject().activeSelf(); }, 120));
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(platform->PlatformObj->transform().localPosition().y, 3.0f);
    EXPECT_EQ(platform->characterState(), nullptr); // the trigger passes no hero
}

TEST_F(MovingPlatformTest, AFallingPlatformFallsOnTheFirstLandingOnly) {
    StartRun();
    const float x = hero->transform().position().x + 3.0f;
    GameObject* go = Place(*parts->GetPlatformByType(PlatformType::FallingPlatform), {x + 1.5f, 0, 0});
    auto* falling = go->GetComponent<FallingPlatform>();
    GameObject* slab = falling->PlatformObj.get();
    engine::Application::RunFrame();
    EXPECT_TRUE(falling->PlatformAnimator->GetBool("shake")); // shaking while it waits
    ASSERT_TRUE(RunUntil([&] { return falling->IsPlatformFalling(); }, 120));
    EXPECT_FALSE(falling->PlatformAnimator->GetBool("shake"));
    EXPECT_EQ(engine::Tween::Count(*slab), 1);
    EXPECT_EQ(hero->transform().parent(), &slab->transform()); // he rides it
    // Put it back in his way: the next landing only carries him again.
    engine::Tween::Stop(*slab);
    // He must be off before the platform is moved: while he hangs under the slab, moving it would
    // carry him along.
    ASSERT_TRUE(RunUntil([&] { return hero->transform().parent() == nullptr; }, 120));
    go->transform().SetPosition({hero->transform().position().x + 3.0f, 0, 0});
    slab->transform().SetLocalPosition({0, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return hero->transform().parent() == &slab->transform(); }, 120));
    // No tween this time: the landing carries him, but the platform already counts as falling and
    // does not start again.
    EXPECT_EQ(engine::Tween::Count(*slab), 0);
    EXPECT_TRUE(falling->IsPlatformFalling());
}

TEST_F(MovingPlatformTest, ItsSerialisedFieldsRebuildAnotherPlatform) {
    GameObject* a = Place(*parts->GetPlatformByType(PlatformType::DoubleMovingPlatform), {0, 0, 0});
    auto* from = a->GetComponent<MovingPlatform>();
    from->Target = {2.0f, 1.5f, 0.0f};
    from->TimeForAnimation = 2.5f;
    from->MoveType = MovementType::Loop;
    from->MoveOnStart = true;
    from->TurnOffCollisionCheck = true;
    from->TriggerPosition = {-4.0f, 1.0f};
    auto info = engine::JsonUtility::FromJson<PlatformDeserializedInfo>(from->GetSerializableData());
    ASSERT_TRUE(info.ok()) << info.error();
    GameObject* b = Place(*parts->GetPlatformByType(PlatformType::DoubleMovingPlatform), {0, 0, 0});
    auto* to = b->GetComponent<MovingPlatform>();
    // The position is handed over as a separate argument, hence (7, -1) below although the first
    // platform stands at the origin.
    to->Rebuild(info.value(), {7.0f, -1.0f});
    EXPECT_EQ(to->Target, from->Target);
    EXPECT_FLOAT_EQ(to->TimeForAnimation, 2.5f);
    EXPECT_EQ(to->MoveType, MovementType::Loop);
    EXPECT_TRUE(to->MoveOnStart);
    EXPECT_TRUE(to->TurnOffCollisionCheck);
    EXPECT_EQ(to->Trigger->localPosition(), engine::Vector3(-4.0f, 1.0f, 0.0f));
    EXPECT_EQ(b->transform().localPosition(), engine::Vector3(7.0f, -1.0f, 0.0f));
    engine::Application::RunFrame(); // Start: no collision check, and the loop begins
    EXPECT_FALSE(to->PlatformCollider->enabled());
    EXPECT_EQ(engine::Tween::Count(*to->PlatformObj), 1);
}
