/*
 * Checks how spawn points get their pick-ups when a pattern is placed, and when the hero reaches a
 * late one. A pattern is parsed from JSON, instantiated and placed, and placing it fills its
 * points through the spawn controller, which therefore has to exist beforehand. A small factory
 * that knows coins alone stands in for the real templates, and static counters record clones and
 * appear animations.
 */
#include "game/world/SpawnController.h"

#include "engine/core/Resources.h"
#include "engine/physics/Collider2D.h"
#include "game/world/IPickUpObjectFactory.h"
#include "game/world/MovingPlatform.h"
#include "game/world/Pattern.h"
#include "game/world/PatternLibrary.h"
#include "game/world/SpawnPoint.h"
#include "tests/game/world/TrackSceneTest.h"

#include <map>

using engine::GameObject;

namespace {

/// Counts the appear animations it is asked for.
class AppearCounter final : public engine::Component {
public:
    // Static because the coins are built inside the prefab and the test holds none of them; a test
    // must zero it first.
    static inline int appeared = 0;
    AppearCounter() {
        ExposeOperation("PlayAppearAnimation", [] { ++appeared; });
    }
};

/// Templates for coins only; counts the copies the spawn controller takes.
class CoinsOnly final : public IPickUpObjectFactory {
public:
    static inline int clones = 0;
    engine::Prefab coin{"Coin", [](engine::Transform* parent) {
                            GameObject* go = GameObject::Create("Coin", parent);
                            go->AddComponent<AppearCounter>();
                            return go;
                        }};
    // The prefab belongs to this factory, so the pointer lasts as long as the factory does. Null
    // means no template, and the point stays empty.
    const engine::Prefab* GetSpawnObject(PickUpType type) override {
        return type == PickUpType::Coin ? &coin : nullptr;
    }
    std::unique_ptr<IPickUpObjectFactory> Clone() const override {
        ++clones;
        return std::make_unique<CoinsOnly>();
    }
};

class SpawnControllerTest : public TrackSceneTest {
protected:
    // The spawner is not handed on, but taking it here reminds callers to create it first. The
    // template is stored in keep so that it outlives this call.
    Pattern* PlacePattern(const char* text, SpawnController* spawner) {
        (void)spawner;
        auto t = PatternLibrary::Parse(text, "patterns/test.json", parts);
        EXPECT_TRUE(t.ok()) << t.error();
        keep = t.value();
        auto* pattern = keep->Instantiate(nullptr)->GetComponent<Pattern>();
        pattern->SpawnPattern(40.0f, true);
        return pattern;
    }
    // Counts the pattern's own points; those on platforms and the late ones are not in
    // _spawnPoints.
    int Filled(const Pattern& p) const {
        int n = 0;
        for (const auto& s : p._spawnPoints)
            n += s->ObjectSpawned() ? 1 : 0;
        return n;
    }
    std::shared_ptr<PatternTemplate> keep;
};

// Four points, one of each case: a coin, a magnet without a template, a coin on a moving platform
// and a late coin.
constexpr const char* kPattern = R"({"Difficulty": "Reward", "PatternSizeX": 9,
  "platforms": [{"PlatformType": "TripleStaticPlatform", "Position": [4.5, 0]},
    {"PlatformType": "SingleMovingPlatform", "Position": [4.5, 3], "SpawnPointsData": [
      {"Position": [0, 1], "WhatToSpawn": "Coin"}]}],
  "spawnPoints": [{"Position": [1, 1], "WhatToSpawn": "Coin"}, {"Position": [2, 1], "WhatToSpawn": "Magnet"}],
  "lateSpawnPoints": [{"Position": [3, 1], "WhatToSpawn": "Coin"}]})";

} // namespace

TEST_F(SpawnControllerTest, WithoutPickUpTemplatesEverySpawnPointStaysEmpty) {
    auto* spawner = GameObject::Create("SpawnController")->AddComponent<SpawnController>();
    Pattern* p = PlacePattern(kPattern, spawner);
    EXPECT_EQ(Filled(*p), 0);
    EXPECT_EQ(spawner->SpawnObject(*p->_spawnPoints[0]), nullptr);
}

TEST_F(SpawnControllerTest, APlacedPatternFillsItsSpawnPointsAndItsPlatformsAndALateOneFillsOnce) {
    CoinsOnly::clones = 0;
    AppearCounter::appeared = 0;
    GameObject* go = GameObject::Create("SpawnController");
    auto* spawner = go->AddComponent<SpawnController>();
    spawner->PickUpsFactoryAsset = std::make_shared<CoinsOnly>();
    // Awake takes the clone, so it has to run after the factory is set.
    spawner->Awake(); // as when the scene sets it before creation: a fresh copy per run
    EXPECT_EQ(CoinsOnly::clones, 1);
    Pattern* p = PlacePattern(kPattern, spawner);
    ASSERT_EQ(p->_spawnPoints.size(), 2u);
    EXPECT_TRUE(p->_spawnPoints[0]->ObjectSpawned());  // a coin
    EXPECT_FALSE(p->_spawnPoints[1]->ObjectSpawned()); // no magnet template: empty
    // Platforms keep their order in the JSON, so index 1 is the moving one.
    auto* moving = dynamic_cast<MovingPlatform*>(p->_platforms[1].get());
    ASSERT_NE(moving, nullptr);
    ASSERT_EQ(moving->spawnPoints().size(), 1u);
    EXPECT_TRUE(moving->spawnPoints()[0]->ObjectSpawned());
    EXPECT_EQ(AppearCounter::appeared, 0); // placed ones just appear
    // The late one waits for its trigger, fills once, and plays the appear animation.
    SpawnPoint* late = nullptr;
    // An enabled trigger is what tells the late point from the filled ones.
    for (SpawnPoint* s : p->gameObject().GetComponentsInChildren<SpawnPoint>())
        if (s->TriggerCollider->enabled())
            late = s;
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(late->ObjectSpawned());
    late->OnTriggerEnter2D(*hero->_saveChecker);
    EXPECT_TRUE(late->ObjectSpawned());
    // With its trigger off, the point cannot be entered again.
    EXPECT_FALSE(late->TriggerCollider->enabled());
    // Three coins were spawned, but the late one alone was animated.
    EXPECT_EQ(AppearCounter::appeared, 1);
}
