/*
 * Exercises the static Physics2D calls: the layer matrix that decides which colliders meet, and
 * ray casts with their masks, start rule, trigger filter and argument checks. Boxes are stacked or
 * crossed on chosen layers, so a wrong filter shows as another object's name or as an unexpected
 * contact. Matrix changes show in the getters at once, but contacts begin and end during steps.
 * The last test runs without the physics module, where calls log an error and components keep
 * their values.
 */
#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsTest.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace physics_test;

namespace {

class Physics2DTest : public PhysicsTest {};

// Layer indices, not masks: a mask has the bit 1 << index set, so kGround alone is 256.
constexpr int kGround = 8;
constexpr int kPlayer = 9;
constexpr int kPickUp = 12;

} // namespace

TEST_F(Physics2DTest, BlockedLayerPairNeverMeets) {
    Physics2D::IgnoreLayerCollision(kGround, kPlayer);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(kPlayer, kGround));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(kGround, kPickUp));
    // A set bit means the two layers meet, so blocking a pair clears the bit.
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(kGround) & (1 << kPlayer), 0);
    EXPECT_NE(Physics2D::GetLayerCollisionMask(kGround) & (1 << kPickUp), 0);

    Box("ground", 0.0f, 0.0f, 10.0f, 1.0f, kGround)->AddComponent<Recorder>();
    GameObject* zone = Box("zone", 3.0f, 0.0f, 1.0f, 20.0f, kGround);
    zone->GetComponent<Collider2D>()->SetIsTrigger(true);
    zone->AddComponent<Recorder>();
    // The ghost's box touches the zone (x 2.5 to 3.5) while its centre goes from 2 to 4, about
    // 0.67 s to 1.33 s at this speed and well within the two seconds run. The zone is tall so that
    // the falling ghost still crosses it.
    Rigidbody2D* ghost = BoxBody("ghost", 0.0f, 3.0f, 1.0f, kPlayer);
    ghost->SetVelocity({3.0f, 0.0f}); // falls through the ground and across the zone
    // On a layer the ground does meet, and clear of the zone: its landing shows that the ground is
    // solid for others.
    Rigidbody2D* crate = BoxBody("crate", -3.0f, 3.0f, 1.0f, kPickUp);

    Steps(100);
    EXPECT_LT(ghost->transform().position().y, -10.0f);
    EXPECT_NEAR(crate->transform().position().y, 1.0f, 0.03f); // the control lands
    EXPECT_TRUE(Seen("ghost.").empty());
    EXPECT_TRUE(Seen("zone.").empty());
    EXPECT_EQ(Count("ground.CollisionEnter:crate"), 1);
    EXPECT_EQ(Count("ground.CollisionEnter:ghost"), 0);
}

TEST_F(Physics2DTest, LayerMatrixChangeEndsAndRestoresContacts) {
    Box("ground", 0.0f, 0.0f, 10.0f, 1.0f, kGround)->AddComponent<Recorder>();
    Rigidbody2D* crate = BoxBody("crate", 0.0f, 1.0f, 1.0f, kPlayer);
    Steps(5);
    ASSERT_EQ(Count("ground.CollisionEnter:crate"), 1);

    Physics2D::IgnoreLayerCollision(kGround, kPlayer);
    Steps(3);
    EXPECT_EQ(Count("ground.CollisionExit:crate"), 1);
    EXPECT_LT(crate->transform().position().y, 1.0f); // sinking into the ground

    Physics2D::IgnoreLayerCollision(kGround, kPlayer, false);
    // The crate has sunk only a little and still overlaps the ground, so allowing the pair again
    // starts a new contact without a new approach.
    Steps(3);
    EXPECT_EQ(Count("ground.CollisionEnter:crate"), 2);
}

TEST_F(Physics2DTest, RaycastSeesOnlyMaskedLayers) {
    Box("ground", 0.0f, 0.0f, 4.0f, 1.0f, kGround); // top at 0.5
    Box("crate", 0.0f, 2.0f, 1.0f, 1.0f, kPickUp);  // top at 2.5
    Steps(1);

    struct Case {
        int mask;
        const char* expected; // nullptr: no hit
        float top;
    };
    const Case cases[] = {
        {Physics2D::AllLayers, "crate", 2.5f},
        {1 << kGround, "ground", 0.5f},
        {(1 << kGround) | (1 << kPickUp), "crate", 2.5f},
        {1 << kPlayer, nullptr, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        auto hit =
            Physics2D::Raycast({0.0f, 5.0f}, {0.0f, -2.0f}, 10.0f, c.mask); // direction need not be unit
        if (c.expected == nullptr) {
            EXPECT_FALSE(hit.has_value());
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider->objectName(), c.expected);
        EXPECT_NEAR(hit->point.y, c.top, 1e-4f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-5f);
        // For the crate this is 5 - 2.5 = 2.5 world units, and 2.5 / 10 = 0.25 of the ray; the
        // direction's length of 2 plays no part in either.
        EXPECT_NEAR(hit->distance, 5.0f - c.top, 1e-4f);
        EXPECT_NEAR(hit->fraction, (5.0f - c.top) / 10.0f, 1e-5f);
    }
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 5.0f}, Vector2::down(), 2.0f).has_value()); // too short
}

TEST_F(Physics2DTest, RaycastFromInsideAColliderHitsItAtOnce) {
    Box("ground", 0.0f, 0.0f, 4.0f, 1.0f, kGround);
    Box("below", 0.0f, -3.0f, 4.0f, 1.0f, kGround);
    Steps(1);
    auto hit =
        Physics2D::Raycast({0.0f, 0.49f}, Vector2::down(), 0.1f, 1 << kGround); // feet slightly sunk in
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->objectName(), "ground");
    // A start inside a shape is a hit at the origin itself, with the normal against the ray, so
    // feet sunk 0.01 into the floor still find it.
    EXPECT_EQ(hit->distance, 0.0f);
    EXPECT_EQ(hit->point, (Vector2{0.0f, 0.49f}));
    EXPECT_EQ(hit->normal, Vector2::up());

    Physics2D::SetQueriesStartInColliders(false);
    // The box around the start is now passed over, and the ray needs 2.99 units to reach the lower
    // top at -2.5.
    hit = Physics2D::Raycast({0.0f, 0.49f}, Vector2::down(), 10.0f, 1 << kGround);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->objectName(), "below");
}

TEST_F(Physics2DTest, RaycastSkipsTriggersWhenAsked) {
    GameObject* zone = Box("zone", 0.0f, 2.0f, 1.0f, 1.0f);
    zone->GetComponent<Collider2D>()->SetIsTrigger(true);
    Box("ground", 0.0f, 0.0f, 4.0f, 1.0f);
    Steps(1);
    EXPECT_EQ(Physics2D::Raycast({0.0f, 5.0f}, Vector2::down())->collider->objectName(), "zone");
    Physics2D::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics2D::Raycast({0.0f, 5.0f}, Vector2::down())->collider->objectName(), "ground");
}

TEST_F(Physics2DTest, BadArgumentsFindNothingAndNameTheFault) {
    Box("ground", 0.0f, 0.0f, 4.0f, 1.0f);
    Steps(1);
    // The ground lies right below the start, so the empty result comes from the argument, not from
    // an empty scene.
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 5.0f}, Vector2::zero()).has_value());
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 5.0f}, Vector2::down(), -1.0f).has_value());

    LogCapture log;
    Physics2D::IgnoreLayerCollision(3, 32);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "layer 32 is outside 0..31"));
    // -1 has all 32 bits set, so layer 3 still meets every layer.
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(3), -1); // nothing changed
}

namespace {

// Derives from the plain engine fixture instead of PhysicsTest, so the calls find no physics
// module.
class Physics2DWithoutModuleTest : public testing_support::EngineTest {};

} // namespace

TEST_F(Physics2DWithoutModuleTest, CallsLogAnErrorAndComponentsStayInert) {
    LogCapture log;
    EXPECT_FALSE(Physics2D::Raycast({0.0f, 0.0f}, Vector2::down()).has_value());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "add an engine::Physics2DModule"));

    GameObject* go = GameObject::Create("crate");
    go->AddComponent<BoxCollider2D>();
    auto* rb = go->AddComponent<Rigidbody2D>();
    rb->SetVelocity({1.0f, 0.0f});
    // Within these frames a simulated body with this velocity would have left the origin.
    engine::Application::RunFrames(3);
    EXPECT_EQ(go->transform().position(), Vector3::zero());
    EXPECT_EQ(rb->velocity(), (Vector2{1.0f, 0.0f})); // kept for when a body exists
}
