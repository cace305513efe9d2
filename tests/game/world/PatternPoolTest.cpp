/*
 * Takes patterns from a PatternPool, wears them as a run would, gives them back and checks that
 * the next Take yields the same objects in their built state. Give switches a pattern off and
 * sends its pick-ups back to the SpawnController, which hands them out again at the next
 * SpawnPattern. States are compared through a text snapshot of the whole tree, with further checks
 * on what it does not hold, such as tweens, contacts and colours. The built and reused counters
 * tell recycling from building.
 */
#include "game/world/PatternPool.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/pickups/PickUp.h"
#include "game/pickups/PickUpObjectFactory.h"
#include "game/pickups/Picker.h"
#include "game/scenes/PickUpPrefabs.h"
#include "game/world/FallingPlatform.h"
#include "game/world/MovingObstacle.h"
#include "game/world/MovingPlatform.h"
#include "game/world/Obstacle.h"
#include "game/world/Pattern.h"
#include "game/world/PatternLibrary.h"
#include "game/world/SavePlatform.h"
#include "game/world/SpawnController.h"
#include "game/world/SpawnPoint.h"
#include "tests/game/world/TrackSceneTest.h"

#include <map>
#include <string>
#include <vector>

using engine::GameObject;

namespace {

// A falling platform, a platform and a drone that move from the start, an obstacle that reacts, a
// save platform and spawn points (a coin on the pattern, one on the moving platform).
constexpr const char* kPattern = R"({"Difficulty": "Medium", "PatternSizeX": 30,
  "platforms": [{"PlatformType": "FallingPlatform", "Position": [3, 0]},
    {"PlatformType": "SingleMovingPlatform", "Position": [10, 0], "Target": [0, 1.2],
     "TimeForAnimation": 1.4, "MoveType": "Loop", "MoveOnStart": true,
     "SpawnPointsData": [{"Position": [0, 1], "WhatToSpawn": "Coin"}]}],
  "obstacles": [{"Obsticle": "TrashBin", "Position": [6, 0]},
    {"Obsticle": "Drone", "Position": [15, 4.7], "TargetPos": [3, 0], "Time": 1.5, "MoveType": "Loop",
     "MoveOnStart": true}],
  "spawnPoints": [{"Position": [1, 1], "WhatToSpawn": "Coin"}, {"Position": [2, 1], "WhatToSpawn": "Magnet"}],
  "savePlatforms": [{"Position": [20, -0.25], "Width": 4}]})";

/// Local poses and activity of a tree, by path, to compare a recycled tree with a new one.
std::map<std::string, std::string> Describe(const GameObject& root) {
    std::map<std::string, std::string> out;
    // Walks the tree with an explicit stack instead of recursion; the order of the visit does not
    // matter, as the map sorts by path.
    std::vector<std::pair<const GameObject*, std::string>> stack{{&root, root.name()}};
    while (!stack.empty()) {
        // auto copies the entry, so o and path stay valid after pop_back and while the children
        // are pushed.
        auto [o, path] = stack.back();
        stack.pop_back();
        const engine::Transform& t = o->transform();
        const engine::Vector3 p = t.localPosition(), s = t.localScale();
        // to_string keeps six decimals, so smaller differences do not count; z is left out.
        std::string d = std::to_string(p.x) + "," + std::to_string(p.y) + " r" +
                        std::to_string(t.localRotationZ()) + " s" + std::to_string(s.x) + "," +
                        std::to_string(s.y) + (o->activeSelf() ? " on" : " off");
        // One sign per component, in order, so a missing component alters the text as much as a
        // switched one.
        for (const auto& c : o->components())
            d += c->enabled() ? " +" : " -";
        out[path] = d;
        for (int i = 0; i < t.childCount(); ++i) {
            const GameObject& child = t.GetChild(i)->gameObject();
            // The sibling index keeps children of the same name apart and makes a changed order
            // show.
            stack.emplace_back(&child, path + "/" + child.name() + "#" + std::to_string(i));
        }
    }
    return out;
}

class PatternPoolTest : public TrackSceneTest {
protected:
    void SetUp() override {
        TrackSceneTest::SetUp();
        pickUps = MakePickUpPrefabs();
        auto* go = GameObject::Create("SpawnController");
        // The object stays off until the factory is assigned, so that the component does not
        // become active without one.
        go->SetActive(false);
        spawner = go->AddComponent<SpawnController>();
        spawner->PickUpsFactoryAsset = pickUps;
        go->SetActive(true);
        auto t = PatternLibrary::Parse(kPattern, "patterns/pool_test.json", parts);
        // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with
        // a null source.
        ASSERT_TRUE(t.ok()) << t.error();
        source = t.value();
    }
    // With true, parts on inactive objects are found as well; the first match is returned.
    template <class T> T* Find(const Pattern& p) const {
        return p.gameObject().GetComponentInChildren<T>(true);
    }
    // A pick-up sits as the first child of its spawn point; an empty point gives null.
    PickUp* PickUpAt(const SpawnPoint& point) const {
        return point.transform().childCount() > 0 ? point.transform().GetChild(0)->GetComponent<PickUp>()
                                                  : nullptr;
    }

    std::shared_ptr<PickUpObjectFactory> pickUps;
    SpawnController* spawner = nullptr;
    std::shared_ptr<PatternTemplate> source;
    // A new fixture is made for each test, so the pool's counters start afresh.
    PatternPool pool;
};

} // namespace

TEST_F(PatternPoolTest, ARecycledPatternAndItsPickUpsComeBackAsBuilt) {
    Pattern* first = pool.Take(*source, nullptr);
    ASSERT_NE(first, nullptr);
    // Taken before SpawnPattern, so it has to be compared with the state right after a later Take,
    // before the pattern is placed again.
    const auto asBuilt = Describe(first->gameObject());
    first->SpawnPattern(40.0f, true);
    SpawnPoint* coinPoint = first->_spawnPoints[0].get();
    PickUp* coin = PickUpAt(*coinPoint);
    ASSERT_NE(coin, nullptr);
    // Taken while the coin sits on its point, so that it can be compared in the same situation
    // after the second placing.
    const auto coinAsBuilt = Describe(coin->gameObject());
    const std::string coinState(coin->_animator->currentStateName());

    // A run goes over it: the moving parts start, the platform falls, the bin is hit, the save
    // platform shows and the coin is collected and flies off.
    Seconds(0.5f);
    auto* falling = Find<FallingPlatform>(*first);
    auto* moving = Find<MovingPlatform>(*first);
    auto* drone = Find<MovingObstacle>(*first);
    auto* save = Find<SavePlatform>(*first);
    ASSERT_TRUE(falling && moving && drone && save);
    EXPECT_EQ(engine::Tween::Count(*moving->PlatformObj), 1);
    falling->StartFalling();
    for (Obstacle* o : first->gameObject().GetComponentsInChildren<Obstacle>(true))
        o->PlayAnimation();
    // The sprite is shown and faded by hand, which leaves two marks, activity and alpha, for the
    // recycling to undo.
    save->_sprite->gameObject().SetActive(true);
    engine::Color faded = engine::Color::white();
    faded.a = 0.3f;
    save->_sprite->SetColor(faded);
    coin->AnimatePickUp(nullptr);
    Seconds(1.0f);
    ASSERT_TRUE(coin->IsCollected());
    // Without a real change here, the equality after recycling would prove nothing.
    ASSERT_NE(Describe(first->gameObject()), asBuilt);

    pool.Give(*first);
    EXPECT_FALSE(first->gameObject().activeSelf());
    EXPECT_EQ(coinPoint->transform().childCount(), 0); // its pick-up went back to the spawner
    EXPECT_FALSE(coin->gameObject().activeSelf());
    engine::Application::RunFrame();

    Pattern* again = pool.Take(*source, nullptr);
    // The same object comes back, so pointers taken from it earlier, such as falling and save,
    // still serve for the checks below.
    ASSERT_EQ(again, first);
    EXPECT_EQ(pool.reusedCount(), 1);
    EXPECT_EQ(pool.builtCount(), 1);
    EXPECT_EQ(Describe(again->gameObject()), asBuilt);
    EXPECT_FALSE(falling->IsPlatformFalling());
    EXPECT_EQ(engine::Tween::Count(*falling->PlatformObj), 0);
    // Even the platform that moves on start is still here; its tween begins in the frame after it
    // is placed again.
    EXPECT_EQ(engine::Tween::Count(*moving->PlatformObj), 0);
    for (Obstacle* o : again->gameObject().GetComponentsInChildren<Obstacle>(true)) {
        ASSERT_TRUE(o->ObstclAnimator);
        EXPECT_FALSE(o->ObstclAnimator->enabled());
    }
    EXPECT_FALSE(save->_sprite->gameObject().activeSelf());
    EXPECT_EQ(save->_sprite->color().a, 1.0f);

    // Placed again: the same coin fills the spawn point, untouched and collectable.
    again->SpawnPattern(40.0f, true);
    EXPECT_EQ(PickUpAt(*coinPoint), coin);
    EXPECT_FALSE(coin->IsCollected());
    EXPECT_FALSE(coin->IsEating());
    ASSERT_TRUE(coin->PickCollider);
    EXPECT_TRUE(coin->PickCollider->enabled());
    EXPECT_EQ(Describe(coin->gameObject()), coinAsBuilt);
    EXPECT_EQ(coin->_animator->currentStateName(), coinState);
    EXPECT_GE(spawner->reusedCount(), 1);

    // Its parts start again as new ones do, in the next frame.
    engine::Application::RunFrame();
    EXPECT_EQ(engine::Tween::Count(*moving->PlatformObj), 1);
    EXPECT_EQ(engine::Tween::Count(*drone->TargetObject), 1);
}

TEST_F(PatternPoolTest, ADestroyedObstacleOfAPooledPatternComesBackWithIt) {
    Pattern* p = pool.Take(*source, nullptr);
    ASSERT_NE(p, nullptr);
    p->SpawnPattern(40.0f, false);
    Obstacle* bin = p->_obsticles[0].get();
    ASSERT_NE(bin, nullptr);
    bin->DestroyThis();
    EXPECT_TRUE(bin->gameObject().activeSelf()); // gone at the end of the frame, as a destruction
    engine::Application::RunFrame();
    // The reference still holds: the obstacle is only switched off, not destroyed, so that the
    // pool can bring it back.
    ASSERT_TRUE(p->_obsticles[0]);
    EXPECT_FALSE(bin->gameObject().activeSelf());

    pool.Give(*p);
    ASSERT_EQ(pool.Take(*source, nullptr), p);
    EXPECT_TRUE(bin->gameObject().activeInHierarchy());
}

TEST_F(PatternPoolTest, PreparedCopiesAreHandedOutBeforeNewOnesAreBuilt) {
    // Two copies take two calls; the third finds them waiting and returns false.
    EXPECT_TRUE(pool.Prepare(*source, nullptr, 2));
    EXPECT_TRUE(pool.Prepare(*source, nullptr, 2));
    EXPECT_FALSE(pool.Prepare(*source, nullptr, 2)); // two are there
    Pattern* a = pool.Take(*source, nullptr);
    Pattern* b = pool.Take(*source, nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->gameObject().activeSelf());
    EXPECT_EQ(pool.builtCount(), 2);
    Pattern* c = pool.Take(*source, nullptr); // both in use: a third is built
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(pool.builtCount(), 3);
}

TEST_F(PatternPoolTest, ReservedPickUpsAreBuiltAFewAFrameAndUsedFirst) {
    spawner->Reserve(PickUpType::Coin, 10);
    engine::Application::RunFrame();
    // The building is spread over frames: some of the ten exist after the first, the rest within
    // the next half second.
    const int afterOneFrame = spawner->builtCount();
    EXPECT_GT(afterOneFrame, 0);
    EXPECT_LT(afterOneFrame, 10);
    Seconds(0.5f);
    EXPECT_EQ(spawner->builtCount(), 10);
    Pattern* p = pool.Take(*source, nullptr);
    // The pattern has three spawn points: two coins, one of them on the moving platform, and a
    // magnet. That gives two reused and 10 + 1 = 11 built.
    p->SpawnPattern(40.0f, true);
    EXPECT_EQ(spawner->builtCount(), 11); // the magnet had none ready; the coins were
    EXPECT_EQ(spawner->reusedCount(), 2);
}

TEST_F(PatternPoolTest, ARecycledCoinPlacedOnTheHeroAgainIsTakenAgain) {
    // No contact survives retirement: the coin that the hero's picker took is offered anew, and
    // taken, when its pattern comes back where he stands.
    auto* picker = hero->GetComponentInChildren<Picker>();
    ASSERT_NE(picker, nullptr);
    StartRun();
    // The pattern starts 0.5 behind the hero, which puts its coin at 1 - 0.5 = 0.5 ahead of him.
    auto placeOnHero = [&] {
        Pattern* p = pool.Take(*source, nullptr);
        // Its first spawn point (a coin, 1 unit in and 1 up) just ahead of the running hero.
        p->SpawnPattern(hero->transform().position().x - 0.5f, true);
        return p;
    };
    Pattern* p = placeOnHero();
    PickUp* coin = PickUpAt(*p->_spawnPoints[0]);
    ASSERT_NE(coin, nullptr);
    Seconds(0.2f);
    ASSERT_TRUE(coin->IsCollected());
    // Counting from here keeps the last check independent of what he took before.
    const int taken = picker->takenCount();
    Seconds(1.0f);
    pool.Give(*p);
    engine::Application::RunFrame();
    Pattern* again = placeOnHero();
    ASSERT_EQ(again, p);
    ASSERT_EQ(PickUpAt(*again->_spawnPoints[0]), coin);
    EXPECT_FALSE(coin->IsCollected());
    Seconds(0.2f);
    EXPECT_TRUE(coin->IsCollected());
    EXPECT_EQ(picker->takenCount(), taken + 1);
}

TEST_F(PatternPoolTest, ARiderHangingUnderARetiredPatternIsLetGoAndStaysActive) {
    Pattern* p = pool.Take(*source, nullptr);
    const auto asBuilt = Describe(p->gameObject());
    p->SpawnPattern(40.0f, false);
    auto* moving = Find<MovingPlatform>(*p);
    GameObject* rider = GameObject::Create("Rider");
    rider->transform().SetParent(&moving->PlatformObj->transform());
    // Set in world space after the parenting, so an x of 41 at the end shows that being let go did
    // not shift the rider.
    rider->transform().SetPosition({41.0f, 2.0f, 0.0f});
    pool.Give(*p);
    EXPECT_EQ(rider->transform().parent(), nullptr);
    EXPECT_TRUE(rider->activeInHierarchy());
    EXPECT_FLOAT_EQ(rider->transform().position().x, 41.0f);
    ASSERT_EQ(pool.Take(*source, nullptr), p);
    EXPECT_EQ(Describe(p->gameObject()), asBuilt); // the rider is no part of it any more
}
