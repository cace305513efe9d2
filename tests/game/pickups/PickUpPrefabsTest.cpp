/*
 * Checks that spawn points end up holding pick-ups of the kind they ask for, first on a running
 * track and then on a small hand-written pattern. The track test walks the patterns already placed
 * and compares the name of what each point holds with what its kind allows. The second test pairs
 * kinds that have a template with kinds that have none, both for points filled at placement and
 * for late ones that wait for the hero to enter their trigger. Results are compared by template
 * name, not by pointer.
 */
#include "game/scenes/PickUpPrefabs.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "game/pickups/PickUp.h"
#include "game/pickups/PickUpObjectFactory.h"
#include "game/world/Pattern.h"
#include "game/world/PatternLibrary.h"
#include "game/world/PlatformsController.h"
#include "game/world/SpawnController.h"
#include "game/world/SpawnPoint.h"
#include "tests/game/pickups/PickUpSceneTest.h"
#include "tests/game/run/RunSceneTest.h"

#include <set>
#include <string>

using engine::GameObject;

namespace {

/// The template name a spawned pick-up was copied from ("" for none).
std::string SpawnedName(const SpawnPoint& s) {
    const auto* p = s.gameObject().GetComponentInChildren<PickUp>(true);
    if (p == nullptr)
        return "";
    std::string name = p->objectName();
    // Cuts the suffix off the end only, so "Coin(Clone)" (11 characters) is cut by 7 to "Coin"; a
    // name without it comes back unchanged.
    const std::string clone = "(Clone)";
    if (name.ends_with(clone))
        name.resize(name.size() - clone.size());
    return name;
}

} // namespace

using PickUpPrefabsRunTest = RunSceneTest;

TEST_F(PickUpPrefabsRunTest, PlacedPatternsFillTheirSpawnPointsWithPickUpsOfTheirKind) {
    engine::Application::RunFrames(2); // the track start places the first patterns
    auto* track = GameObject::FindObjectOfType<PlatformsController>();
    ASSERT_NE(track, nullptr);
    // Index 0 is skipped below, so three patterns leave at least two to check.
    ASSERT_GE(track->existingPatterns().size(), 3u);
    auto kinds = MakePickUpPrefabs();
    const std::set<std::string> fish{"GoldenFish", "BlueFish", "RedFish", "PurpleFish"};
    const std::set<std::string> powerUps{"Boost", "Magnet", "Shield"};
    int filled = 0;
    // The first is the starting stretch, placed without pick-ups.
    for (std::size_t i = 1; i < track->existingPatterns().size(); ++i) {
        const Pattern& pattern = *track->existingPatterns()[i];
        for (const SpawnPoint* s : pattern.gameObject().GetComponentsInChildren<SpawnPoint>(true)) {
            if (s->TriggerCollider && s->TriggerCollider->enabled())
                continue; // left to its own trigger
            const std::string got = SpawnedName(*s);
            const PickUpType kind = s->WhatToSpawn;
            SCOPED_TRACE(pattern.gameObject().name() + ": " + std::string(PickUpTypeName(kind)));
            // An empty name fails for a fish cracker but passes for a random boost, whose checks
            // can all miss. The last branch needs a kind that has a template, as the result is
            // dereferenced directly.
            if (kind == PickUpType::RandomFishCracker)
                EXPECT_TRUE(fish.count(got)) << got;
            else if (kind == PickUpType::RandomBoost)
                EXPECT_TRUE(got.empty() || powerUps.count(got)) << got;
            else
                EXPECT_EQ(got, kinds->GetSpawnObject(kind)->name);
            filled += got.empty() ? 0 : 1;
        }
    }
    // Without this the test would also pass if the loop met only empty random boosts or points
    // left to their triggers.
    EXPECT_GT(filled, 0);
}

using PickUpPrefabsTest = PickUpSceneTest;

TEST_F(PickUpPrefabsTest, KindsWithoutATemplateLeaveTheirSpawnPointEmptyAndLateOnesAppear) {
    auto* spawner = GameObject::Create("SpawnController")->AddComponent<SpawnController>();
    spawner->PickUpsFactoryAsset = pickUps;
    spawner->Awake(); // as when the scene sets the asset before the controller is created
    // Each list holds one kind without a template beside one with it, so a filled neighbour shows
    // that spawning itself worked.
    auto parsed = PatternLibrary::Parse(R"({"Difficulty": "Reward", "PatternSizeX": 9,
      "platforms": [{"PlatformType": "TripleStaticPlatform", "Position": [4.5, 0]}],
      "spawnPoints": [{"Position": [1, 1], "WhatToSpawn": "RocketBoost"}, {"Position": [2, 1], "WhatToSpawn": "Coin"}],
      "lateSpawnPoints": [{"Position": [3, 1], "WhatToSpawn": "RocketBoost"}, {"Position": [4, 1], "WhatToSpawn": "Magnet"}]})",
                                        "patterns/test.json", parts);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    auto* pattern = parsed.value()->Instantiate(nullptr)->GetComponent<Pattern>();
    pattern->SpawnPattern(40.0f, true);
    // Only the two plain points are listed here; the late ones are found below by their enabled
    // trigger.
    ASSERT_EQ(pattern->_spawnPoints.size(), 2u);
    EXPECT_EQ(SpawnedName(*pattern->_spawnPoints[0]), "");
    EXPECT_EQ(SpawnedName(*pattern->_spawnPoints[1]), "Coin");

    // Numbers between the kinds give nothing either.
    for (int value : {11, 55, 102}) {
        auto* s = GameObject::Create("Odd")->AddComponent<SpawnPoint>();
        s->WhatToSpawn = static_cast<PickUpType>(value);
        EXPECT_EQ(spawner->SpawnObject(*s), nullptr) << value;
        EXPECT_FALSE(s->ObjectSpawned()) << value;
    }

    // Collected before the run starts, because a trigger is disabled once entered and its point
    // would no longer be found.
    std::vector<SpawnPoint*> late;
    for (SpawnPoint* s : pattern->gameObject().GetComponentsInChildren<SpawnPoint>())
        if (s->TriggerCollider->enabled())
            late.push_back(s);
    ASSERT_EQ(late.size(), 2u);
    // Told apart by kind, so the order in which the points are returned doesn't matter.
    SpawnPoint* rocket = late[0]->WhatToSpawn == PickUpType::RocketBoost ? late[0] : late[1];
    SpawnPoint* magnet = late[0] == rocket ? late[1] : late[0];
    StartRun(); // the hero runs through the late ones
    ASSERT_TRUE(RunUntil([&] { return magnet->ObjectSpawned(); }, 900));
    ASSERT_EQ(SpawnedName(*magnet), "Magnet");
    EXPECT_EQ(magnet->gameObject().GetComponentInChildren<PickUp>(true)->_animator->currentStateName(),
              "ShowUp");
    // Spawned at 40, the late points at 3 and 4 lie at 43 and 44, so past 46 the hero has crossed
    // both.
    ASSERT_TRUE(RunUntil([&] { return HeroPosition().x > 46.0f; }, 300));
    EXPECT_FALSE(rocket->TriggerCollider->enabled()); // entered, and still nothing there
    EXPECT_FALSE(rocket->ObjectSpawned());
}
