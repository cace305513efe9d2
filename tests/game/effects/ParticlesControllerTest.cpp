/*
 * Checks how ParticlesController hands out, places and reuses effects inside the real run scene.
 * Pick-up bursts are asked for through PickUp::PlayParticles, obstacle effects through
 * gc->CharacterHitObstacle, and the boost particle directly through StartBoostParticleMove; the
 * tests then look at the controller's pools and at the children of its container. The main fixture
 * sets the reserves to zero before the first frame so that pools grow from empty, while
 * ParticlesControllerReserveTest keeps them.
 */
#include "game/effects/ParticlesController.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Color.h"
#include "engine/core/Resources.h"
#include "game/app/InitManager.h"
#include "game/pickups/PickUp.h"
#include "game/world/Obstacle.h"
#include "tests/game/run/RunSceneTest.h"

#include <cmath>
#include <optional>

using engine::Application;
using engine::Color;
using engine::GameObject;
using engine::ParticleSystem;
using engine::Vector2;

namespace {

Vector2 At(const ParticleSystem& ps) { return ps.transform().position(); }

// Takes the bounds in either order. The 1e-4 margin matters where both are equal, as with the red
// channel of the two coin colours: without it the slightest rounding would fail.
bool Between(float v, float a, float b) { return v >= std::min(a, b) - 1e-4f && v <= std::max(a, b) + 1e-4f; }

/// The real run scene, before the run starts (the truck stands still, so nothing but the test
/// touches the hero).
class ParticlesControllerTest : public RunSceneTest {
protected:
    // The base SetUp has to run first, since the controller and the InitManager are looked up in
    // the scene it loads.
    void SetUp() override {
        RunSceneTest::SetUp();
        fx = ParticlesController::Instance.get();
        ASSERT_NE(fx, nullptr);
        auto* intro = GameObject::FindObjectOfType<InitManager>();
        ASSERT_NE(intro, nullptr);
        intro->_trackSpeed = 0.0f;
        // These tests watch the pools grow from empty: the bursts the scene has built at its start
        // are left out (ReservedBurstsAreBuiltAtStartAndUsedBeforeNewOnes covers them).
        if (!keepReserve) {
            fx->_itemPickUpParticlesReserved = 0;
            fx->_obstacleDestroyParticlesReserved = 0;
            fx->_boostParticlesReserved = 0;
        }
        // The reserves are built from this frame on, so the changes above must be made before it;
        // that is why the pools are still empty when a test begins.
        Application::RunFrame();
    }
    /// A pick-up of that value with its colours, at a point; PlayParticles is what its collect
    /// clip calls.
    PickUp* MakePickUp(PickUpValue type, Color lo, Color hi, Vector2 at) {
        GameObject* go = GameObject::Create("PickUp");
        go->transform().SetPosition({at.x, at.y, 0.0f});
        auto* p = go->AddComponent<PickUp>();
        p->Type = type;
        p->_minColor = lo;
        p->_maxColor = hi;
        return p;
    }
    // The obstacle stands at x 200, far from the contact points the tests pass in, so the place of
    // an effect tells which point it was taken from. Without spawnAt, ParticleSpawnPosition is
    // left unset.
    Obstacle* MakeObstacle(ObstacleType type, std::optional<Vector2> spawnAt) {
        GameObject* go = GameObject::Create("Obstacle");
        go->transform().SetPosition({200.0f, 0.0f, 0.0f});
        auto* o = go->AddComponent<Obstacle>();
        o->Type = type;
        if (spawnAt) {
            // The point is a child of the obstacle, but SetPosition places it in the world, so
            // spawnAt is not an offset from x 200.
            GameObject* point = GameObject::Create("ParticleSpawn", &go->transform());
            point->transform().SetPosition({spawnAt->x, spawnAt->y, 0.0f});
            o->ParticleSpawnPosition = &point->transform();
        }
        return o;
    }
    // Gives up after 600 frames and returns false, so callers wrap it in an assertion.
    bool RunUntilStopped(const ParticleSystem& ps) {
        return RunUntil([&] { return !ps.IsAlive(true); }, 600);
    }
    static int ContainerChildren(const ParticlesController& c) { return c._particlesContainer->childCount(); }

    ParticlesController* fx = nullptr;
    // Read during SetUp, so a fixture that wants the reserves must set it before calling the base
    // SetUp.
    bool keepReserve = false;
};

class ParticlesControllerReserveTest : public ParticlesControllerTest {
protected:
    void SetUp() override {
        keepReserve = true;
        ParticlesControllerTest::SetUp();
    }
};

const Color kCoinLo = Color::FromBytes(255, 180, 0);
const Color kCoinHi = Color::FromBytes(255, 250, 120);

} // namespace

TEST_F(ParticlesControllerTest, PickUpBurstsArePooledAndAStoppedOneIsReusedFirst) {
    // The run's burst, with sparks that outlive its emission by far.
    engine::Prefab burstTemplate = fx->_itemPickUpParticle;
    // The new build function calls the copy captured above. Calling through
    // fx->_itemPickUpParticle instead would make it call itself without end.
    fx->_itemPickUpParticle.build = [burstTemplate](engine::Transform* parent) {
        GameObject* go = burstTemplate.build(parent);
        auto* ps = go->GetComponent<ParticleSystem>();
        // Emission ends after 0.1 s while sparks live 0.8 s, which leaves a long stretch where
        // isPlaying is false but particles are still on screen. The test needs that stretch for
        // its third burst.
        ps->duration = 0.1f;
        ps->startLifetime = engine::MinMaxFloat(0.8f);
        return go;
    };
    MakePickUp(PickUpValue::SmallValue, Color::white(), Color::white(), {1, 2})->PlayParticles();
    MakePickUp(PickUpValue::CoinValue, kCoinLo, kCoinHi, {5, 3})->PlayParticles();
    // Held by reference, so the later size checks see the pool as it is at that moment.
    const auto& pool = fx->itemPickUpParticles();
    ASSERT_EQ(pool.size(), 2u);
    // The systems themselves are remembered, not their indices, so the later checks can tell reuse
    // of an old burst from a new one.
    ParticleSystem* first = pool[0].get();
    ParticleSystem* second = pool[1].get();
    ASSERT_NE(first, second);
    EXPECT_EQ(&first->transform().parent()->gameObject(), &fx->_particlesContainer->gameObject());
    EXPECT_LT(Vector2::Distance(At(*first), {1, 2}), 1e-4f);
    EXPECT_LT(Vector2::Distance(At(*second), {5, 3}), 1e-4f);
    EXPECT_GT(first->particleCount(), 0);
    EXPECT_GT(second->particleCount(), 0);

    // A burst that has stopped emitting but still shows particles is not free yet; once both
    // have finished the first in the list is taken again.
    ASSERT_TRUE(RunUntil([&] { return !first->isPlaying() && !second->isPlaying(); }));
    // Guards the setup: if all sparks were already gone here, the next burst would rightly reuse
    // one and the count of 3 below would prove nothing.
    ASSERT_GT(first->particleCount() + second->particleCount(), 0);
    MakePickUp(PickUpValue::SmallValue, Color::white(), Color::white(), {7, 1})->PlayParticles();
    ASSERT_EQ(pool.size(), 3u);
    // The third burst began last with the same timing, so once it has finished the other two
    // should have as well; the next line makes sure of it.
    ASSERT_TRUE(RunUntilStopped(*pool[2]));
    ASSERT_FALSE(first->IsAlive() || second->IsAlive());
    MakePickUp(PickUpValue::LargeValue, Color::white(), Color::white(), {9, 4})->PlayParticles();
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_LT(Vector2::Distance(At(*first), {9, 4}), 1e-4f);
    EXPECT_TRUE(first->IsAlive());
    // Both were free, so the second staying idle shows that the pool is searched from the front
    // and only one burst is taken.
    EXPECT_FALSE(second->IsAlive());
    // One child for each pooled burst: reuse adds no object to the container.
    EXPECT_EQ(ContainerChildren(*fx), 3);
}

TEST_F(ParticlesControllerTest, CoinBurstsTakeTheirColoursAndPowerUpsKeepTheReusedBurstsColour) {
    MakePickUp(PickUpValue::CoinValue, kCoinLo, kCoinHi, {0, 1})->PlayParticles();
    ParticleSystem& burst = *fx->itemPickUpParticles().at(0);
    EXPECT_EQ(burst.startColor.min, kCoinLo);
    EXPECT_EQ(burst.startColor.max, kCoinHi);
    ASSERT_GT(burst.particleCount(), 0);
    // Each channel is checked on its own, so a particle may lie anywhere in the box between the
    // two colours.
    for (int i = 0; i < burst.particleCount(); ++i) {
        const Color c = burst.particles()[i].color;
        EXPECT_TRUE(Between(c.r, kCoinLo.r, kCoinHi.r) && Between(c.g, kCoinLo.g, kCoinHi.g) &&
                    Between(c.b, kCoinLo.b, kCoinHi.b))
            << c.r << " " << c.g << " " << c.b;
    }
    // The burst must be finished, or the next pick-up would get a new copy instead of this one and
    // the colour check would look at the wrong system.
    ASSERT_TRUE(RunUntilStopped(burst));

    // The magnet, boost and shield pick-ups' own colours are ignored: the reused burst stays gold.
    for (PickUpValue power : {PickUpValue::MagnetValue, PickUpValue::BoostValue, PickUpValue::ShieldValue}) {
        // Blue and green lie far from the gold, so colours taken over by mistake would show in the
        // two comparisons below.
        MakePickUp(power, Color::FromBytes(0, 0, 255), Color::FromBytes(0, 255, 0), {2, 1})->PlayParticles();
        ASSERT_EQ(fx->itemPickUpParticles().size(), 1u) << static_cast<int>(power);
        EXPECT_EQ(burst.startColor.min, kCoinLo) << static_cast<int>(power);
        EXPECT_EQ(burst.startColor.max, kCoinHi) << static_cast<int>(power);
        ASSERT_TRUE(RunUntilStopped(burst));
    }
}

// Each row gives the hero's state, the obstacle and the effects expected from one contact. A
// destroy burst appears at its base point plus (1, 0.5): the spawn point (210, 3) gives (211,
// 3.5), and without one the contact (100, 0.5) gives (101, 1).
TEST_F(ParticlesControllerTest, ObstacleContactsShowTheDestroyBurstAndTheHitEffectOfTheirKind) {
    enum class Hero { Plain, Shielded, ShieldedUnhittable, Boosted };
    const struct {
        const char* name;
        Hero state;
        ObstacleType type;
        std::optional<Vector2> spawnAt;
        std::optional<Vector2> burstAt; // the destroy burst, if one shows
        bool treeHit, otherHit;         // which hit effect is at the contact point
    } table[] = {
        {"boosted, spawn point", Hero::Boosted, ObstacleType::TreeObstacle, Vector2{210, 3},
         Vector2{211, 3.5f}, false, false},
        {"boosted, no spawn point", Hero::Boosted, ObstacleType::LampObstacle, std::nullopt,
         Vector2{101, 1.0f}, false, false},
        {"shielded: the shield goes, the hit shows", Hero::Shielded, ObstacleType::HydrantObstacle,
         Vector2{210, 3}, Vector2{211, 3.5f}, false, true},
        {"shielded, not hittable now: the shield stays, no hit shows", Hero::ShieldedUnhittable,
         ObstacleType::TreeObstacle, std::nullopt, Vector2{101, 1.0f}, false, false},
        {"plain tree", Hero::Plain, ObstacleType::TreeObstacle, Vector2{210, 3}, std::nullopt, true, false},
        {"plain bin", Hero::Plain, ObstacleType::TrashBinObstacle, std::nullopt, std::nullopt, false, true},
    };
    const Vector2 contact{100, 0.5f};
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // The fixture is restarted by hand so that every row gets a fresh scene with empty pools
        // and no hit effects. The framework's own TearDown then closes the last one.
        TearDown();
        SetUp();
        if (row.state == Hero::Boosted)
            gc->BoostStarted();
        if (row.state == Hero::Shielded || row.state == Hero::ShieldedUnhittable) {
            ASSERT_TRUE(gc->ItemPicked(PickUpValue::ShieldValue));
        }
        // The shield must be picked up first; this then puts the hero in the state where a contact
        // neither hurts him nor uses up the shield.
        if (row.state == Hero::ShieldedUnhittable)
            hero->SetCanBeHitted(false);
        Obstacle* o = MakeObstacle(row.type, row.spawnAt);
        gc->CharacterHitObstacle(o->gameObject(), contact);

        const auto& bursts = fx->obstacleDestroyParticles();
        ASSERT_EQ(bursts.size(), row.burstAt ? 1u : 0u);
        if (row.burstAt) {
            EXPECT_LT(Vector2::Distance(At(*bursts[0]), *row.burstAt), 1e-4f);
            EXPECT_GT(bursts[0]->particleCount(), 0);
        }
        // A plain hero's hit shows at the contact even if the obstacle has a spawn point, as in
        // the plain tree row. With the shield it shows at the spawn point itself, without the
        // offset of the destroy burst.
        const Vector2 hitAt = row.state == Hero::Plain || !row.spawnAt ? contact : *row.spawnAt;
        // These accessors give null until the first hit of their kind, so null here means the
        // effect was not asked for in this row.
        ASSERT_EQ(fx->treeObstacleHit() != nullptr, row.treeHit);
        ASSERT_EQ(fx->obstacleHit() != nullptr, row.otherHit);
        // Only the row that cannot be hit still has its shield; in the shielded row the contact
        // has used it up.
        EXPECT_EQ(hero->HasShield(), row.state == Hero::ShieldedUnhittable);
        // In rows without a hit effect this picks obstacleHit, which was just checked to be null,
        // and the row ends there.
        ParticleSystem* hit = row.treeHit ? fx->treeObstacleHit() : fx->obstacleHit();
        if (hit == nullptr)
            continue;
        EXPECT_LT(Vector2::Distance(At(*hit), hitAt), 1e-4f);
        // The destroy burst is counted right at the contact, but the hit effect is given a frame
        // before its particles are counted.
        Application::RunFrame();
        EXPECT_GT(hit->particleCount(), 0) << "the hit effect shows where it was moved";
    }
}

// The two hit effects are not pooled like the bursts: each is created at its first hit, kept, and
// moved to the new contact point at each later one.
TEST_F(ParticlesControllerTest, EachHitEffectIsMadeOnceAndPlaysAgainAtEveryHit) {
    Obstacle* tree = MakeObstacle(ObstacleType::TreeObstacle, std::nullopt);
    Obstacle* sign = MakeObstacle(ObstacleType::SignObstacle, std::nullopt);
    gc->CharacterHitObstacle(tree->gameObject(), {10, 1});
    ParticleSystem* treeHit = fx->treeObstacleHit();
    ASSERT_NE(treeHit, nullptr);
    EXPECT_EQ(fx->obstacleHit(), nullptr);
    // Waiting for the end matters: particles seen after the second hit can then only come from a
    // new start, not from the first one.
    ASSERT_TRUE(RunUntilStopped(*treeHit));

    gc->CharacterHitObstacle(tree->gameObject(), {30, 2});
    gc->CharacterHitObstacle(sign->gameObject(), {40, 2});
    EXPECT_EQ(fx->treeObstacleHit(), treeHit);
    ParticleSystem* otherHit = fx->obstacleHit();
    ASSERT_NE(otherHit, nullptr);
    EXPECT_NE(otherHit, treeHit);
    Application::RunFrame();
    EXPECT_GT(treeHit->particleCount(), 0) << "the finished tree effect shows again at the second hit";
    EXPECT_LT(Vector2::Distance(At(*treeHit), {30, 2}), 1e-4f);
    EXPECT_LT(Vector2::Distance(At(*otherHit), {40, 2}), 1e-4f);
    // Three hits leave two children, one for trees and one for all else hit here.
    EXPECT_EQ(ContainerChildren(*fx), 2);
}

TEST_F(ParticlesControllerTest, TheBoostParticleFollowsAMovingMeterInRealTime) {
    // A time scale of 0 stops scaled time altogether, so the particle can only arrive if it moves
    // by unscaled time; 0.2 would show a flight that is merely slowed.
    for (float scale : {0.0f, 0.2f}) {
        SCOPED_TRACE(scale);
        TearDown();
        SetUp();
        Vector2 meter{8.0f, 6.0f};
        // The function reads the local variable through a reference, so the controller sees each
        // new position the loop below gives the meter.
        fx->_boostMeterPosition = [&meter] { return meter; };
        fx->_boostParticleSpeed = 15.0f;
        engine::Time::SetTimeScale(scale);
        int arrivals = 0;
        // No distance can be negative, so the later check against 0 fails if the callback never
        // wrote its value.
        float distanceAtArrival = -1.0f;
        // The flight starts 10 units from the meter, as 8 across and 6 up make 10, and at 15 units
        // a second lasts about two thirds of a second, a little more because the meter moves off.
        // The last argument, 0.2, is the distance that counts as arrived.
        fx->StartBoostParticleMove(
            {0.0f, 0.0f},
            [&] {
                ++arrivals;
                distanceAtArrival = Vector2::Distance(At(*fx->boostParticles().at(0)), meter);
            },
            0.2f);
        ASSERT_EQ(fx->boostParticles().size(), 1u);
        ParticleSystem& particle = *fx->boostParticles()[0];
        EXPECT_TRUE(particle.isPlaying());
        // The meter slides away during the flight; 15 units a second catch it within a second.
        int frames = 0;
        while (arrivals == 0 && frames < 120) {
            meter = meter + Vector2{0.05f, -0.02f};
            Application::RunFrame();
            ++frames;
        }
        EXPECT_EQ(arrivals, 1);
        // An arrival within the first frames would mean the particle had jumped to the meter
        // instead of flying there.
        EXPECT_GT(frames, 10);
        EXPECT_LE(distanceAtArrival, 0.2f);
        EXPECT_GE(distanceAtArrival, 0.0f);
        EXPECT_FALSE(particle.isPlaying());
        // More frames after the arrival show that the callback does not fire again while the
        // particle stays within reach.
        Application::RunFrames(30);
        EXPECT_EQ(arrivals, 1);
        // Put back before the next round, whose SetUp runs frames of its own.
        engine::Time::SetTimeScale(1.0f);
    }
}

TEST_F(ParticlesControllerReserveTest, ReservedBurstsAreBuiltAtStartAndUsedBeforeNewOnes) {
    const auto& pool = fx->itemPickUpParticles();
    // With a reserve of one, the loop below could not show several ready bursts being used at the
    // same time.
    ASSERT_GT(fx->_itemPickUpParticlesReserved, 1);
    const auto reserved = static_cast<std::size_t>(fx->_itemPickUpParticlesReserved);
    EXPECT_EQ(pool.size(), reserved);
    EXPECT_EQ(fx->obstacleDestroyParticles().size(),
              static_cast<std::size_t>(fx->_obstacleDestroyParticlesReserved));
    EXPECT_EQ(fx->boostParticles().size(), static_cast<std::size_t>(fx->_boostParticlesReserved));
    for (const auto& burst : pool)
        EXPECT_FALSE(burst->IsAlive(true)); // built stopped: nothing plays before it is asked for
    // As many bursts at once as were reserved take the ready ones; one more makes a copy.
    for (std::size_t i = 0; i < reserved; ++i)
        MakePickUp(PickUpValue::CoinValue, kCoinLo, kCoinHi, {static_cast<float>(i), 2})->PlayParticles();
    EXPECT_EQ(pool.size(), reserved);
    for (const auto& burst : pool)
        EXPECT_TRUE(burst->IsAlive(true));
    // Every reserved burst is alive now, so the pool has to grow by exactly one.
    MakePickUp(PickUpValue::CoinValue, kCoinLo, kCoinHi, {0, 4})->PlayParticles();
    EXPECT_EQ(pool.size(), reserved + 1);
}
