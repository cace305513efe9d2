/*
 * Checks how box and circle colliders follow rigidbodies and transforms: a collider joins the body
 * on its own object or on a parent, and stands as a static shape without one. The tests build
 * small scenes, step the world, then compare ray hits, transforms or recorded trigger calls with
 * values worked out by hand. Ray casts show a move or a resize only from the next step, so a step
 * comes between such a change and the check of its effect.
 */
#include "engine/core/Object.h"
#include "tests/engine/physics/PhysicsTest.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace physics_test;

namespace {

class Collider2DTest : public PhysicsTest {
protected:
    /// The height at which a ray cast straight down from high above x meets something, or NaN.
    static float SurfaceAt(float x) {
        auto hit = Physics2D::Raycast({x, 50.0f}, Vector2::down());
        // NaN compares false with everything, so an EXPECT_NEAR on a miss fails instead of passing
        // by chance. The ray stops at the highest shape under its start, so the result is a top,
        // not an underside.
        return hit ? hit->point.y : std::numeric_limits<float>::quiet_NaN();
    }
};

} // namespace

TEST_F(Collider2DTest, ChildColliderJoinsParentBodyAndMovesWithIt) {
    GameObject* carrier = GameObject::Create("carrier");
    auto* rb = carrier->AddComponent<Rigidbody2D>();
    rb->SetIsKinematic(true);
    GameObject* arm = GameObject::Create("arm", &carrier->transform());
    arm->transform().SetLocalPosition({2.0f, 0.0f, 0.0f});
    auto* box = arm->AddComponent<BoxCollider2D>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    Steps(1);
    EXPECT_NEAR(SurfaceAt(2.0f), 0.5f, 1e-4f);

    carrier->transform().SetPosition({5.0f, 1.0f, 0.0f}); // code moves the body's object
    Steps(1);
    EXPECT_TRUE(std::isnan(SurfaceAt(2.0f)));
    EXPECT_NEAR(SurfaceAt(7.0f), 1.5f, 1e-4f);

    arm->transform().SetLocalPosition({-2.0f, 0.0f, 0.0f}); // or the child moves on the body
    // A quarter turn takes the local (-2, 0) to (0, -2). The square box is as high as before, so
    // its top stays half a unit above its centre.
    carrier->transform().SetRotationZ(90.0f);               // the arm now points down
    Steps(1);
    EXPECT_TRUE(std::isnan(SurfaceAt(7.0f)));
    EXPECT_NEAR(SurfaceAt(5.0f), -0.5f, 1e-4f); // centre (5, 1 - 2)
    EXPECT_EQ(box->attachedRigidbody(), rb);
}

TEST_F(Collider2DTest, DynamicBodyRestsOnItsChildCollider) {
    Box("ground", 0.0f, 0.0f, 10.0f, 1.0f);
    GameObject* hero = GameObject::Create("hero");
    hero->transform().SetPosition({0.0f, 4.0f, 0.0f});
    auto* rb = hero->AddComponent<Rigidbody2D>();
    // A hero free to turn could roll over its round feet, and would then no longer stand one unit
    // straight above them.
    rb->SetFreezeRotation(true);
    GameObject* feet = GameObject::Create("feet", &hero->transform());
    feet->transform().SetLocalPosition({0.0f, -1.0f, 0.0f});
    feet->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    Steps(100);
    // feet centre 0.25 above the top (0.5), the hero 1 above its feet
    EXPECT_NEAR(hero->transform().position().y, 1.75f, 0.03f);
}

TEST_F(Collider2DTest, ColliderWithoutBodyFollowsItsTransformAtNextStep) {
    GameObject* block = Box("block", 0.0f, 0.0f, 1.0f, 1.0f);
    Steps(1);
    EXPECT_NEAR(SurfaceAt(0.0f), 0.5f, 1e-4f);
    EXPECT_EQ(block->GetComponent<Collider2D>()->attachedRigidbody(), nullptr);

    block->transform().SetPosition({3.0f, 2.0f, 0.0f});
    EXPECT_NEAR(SurfaceAt(0.0f), 0.5f, 1e-4f); // not before the step
    Steps(1);
    EXPECT_TRUE(std::isnan(SurfaceAt(0.0f)));
    EXPECT_NEAR(SurfaceAt(3.0f), 2.5f, 1e-4f);

    block->transform().SetLocalScale({4.0f, 2.0f, 1.0f}); // the transform's scale scales the shape
    Steps(1);
    // Twice the height about y = 2 puts the top at 2 + 1. Four times the width reaches x = 5, so
    // 4.9 is still over the block.
    EXPECT_NEAR(SurfaceAt(3.0f), 3.0f, 1e-4f);
    EXPECT_NEAR(SurfaceAt(4.9f), 3.0f, 1e-4f);
}

TEST_F(Collider2DTest, ShapeChangesTakeEffectAtNextStep) {
    auto* box = Box("box", 0.0f, 0.0f, 1.0f, 1.0f)->GetComponent<BoxCollider2D>();
    GameObject* ball = GameObject::Create("ball");
    ball->transform().SetPosition({10.0f, 0.0f, 0.0f});
    auto* circle = ball->AddComponent<CircleCollider2D>();
    Steps(1);

    box->SetSize({1.0f, 3.0f});
    box->SetOffset({0.0f, 1.0f});
    circle->SetRadius(2.0f);
    EXPECT_NEAR(SurfaceAt(0.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(SurfaceAt(10.0f), 0.5f, 1e-4f);
    Steps(1);
    // The offset puts the box's centre at 1 and half the new height adds 1.5; the circle's top is
    // simply its radius.
    EXPECT_NEAR(SurfaceAt(0.0f), 2.5f, 1e-4f);
    EXPECT_NEAR(SurfaceAt(10.0f), 2.0f, 1e-4f);
    EXPECT_TRUE(circle->OverlapPoint({11.5f, 0.0f}));
    EXPECT_FALSE(circle->OverlapPoint({12.5f, 0.0f}));
}

TEST_F(Collider2DTest, ResizingKeepsContactsAndEndsThemOnlyWhenApart) {
    GameObject* zone = Box("zone", 0.0f, 0.0f, 4.0f, 4.0f);
    auto* trigger = zone->GetComponent<BoxCollider2D>();
    trigger->SetIsTrigger(true);
    zone->AddComponent<Recorder>();
    // The ball's left edge is at 0.75 (1 - 0.25) and stays there without gravity, so the zone's
    // half-width alone decides: 2 and 1.5 overlap the ball, 0.5 does not.
    Rigidbody2D* ball = BoxBody("ball", 1.0f, 0.0f, 0.5f);
    ball->SetGravityScale(0.0f);
    Steps(3);
    ASSERT_EQ(Count("zone.TriggerEnter:ball"), 1);

    trigger->SetSize({3.0f, 3.0f}); // still overlapping: the same contact goes on
    Steps(3);
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 1);
    EXPECT_EQ(Count("zone.TriggerExit:ball"), 0);

    trigger->SetSize({1.0f, 1.0f}); // now apart
    Steps(2);
    EXPECT_EQ(Count("zone.TriggerExit:ball"), 1);
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 1);
}

TEST_F(Collider2DTest, RigidbodyAddedLaterTakesTheColliderAndRemovedGivesItBack) {
    Box("ground", 0.0f, -5.0f, 10.0f, 1.0f);
    GameObject* crate = Box("crate", 0.0f, 0.0f, 1.0f, 1.0f);
    auto* box = crate->GetComponent<Collider2D>();
    Steps(5);
    EXPECT_EQ(crate->transform().position().y, 0.0f); // static so far

    auto* rb = crate->AddComponent<Rigidbody2D>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    // The crate's underside starts four units above the ground's top (-0.5 against -4.5), so this
    // short fall ends in mid-air and the ground cannot be what holds the crate later.
    Steps(20);
    const float fallen = crate->transform().position().y;
    EXPECT_LT(fallen, -0.3f);

    // Immediate, because the next line reads the collider's body before another frame runs;
    // Destroy would wait for the end of the frame.
    Object::DestroyImmediate(rb);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    Steps(20);
    EXPECT_EQ(crate->transform().position().y, fallen);
    EXPECT_NEAR(SurfaceAt(0.0f), fallen + 0.5f, 1e-4f); // still in the world, as a static shape
}

TEST_F(Collider2DTest, ReparentedColliderJoinsItsNewBody) {
    GameObject* block = Box("block", 3.0f, 0.0f, 1.0f, 1.0f);
    auto* box = block->GetComponent<Collider2D>();
    GameObject* carrier = GameObject::Create("carrier");
    auto* rb = carrier->AddComponent<Rigidbody2D>();
    rb->SetIsKinematic(true);
    rb->SetVelocity({0.0f, 1.0f});
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);

    block->transform().SetParent(&carrier->transform()); // keeps its world pose
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), rb);
    Steps(50); // the carrier rises one unit in a second, and the block with it
    // The block rides for 51 steps of 0.02 s, counting the one after it was parented, so it may
    // rise 1.02; the tolerance covers that extra step.
    EXPECT_NEAR(block->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(SurfaceAt(3.0f), block->transform().position().y + 0.5f, 1e-4f);

    block->transform().SetParent(nullptr); // back on its own: a static shape again
    Steps(1);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    // Read after the detaching step: the carrier goes on rising, so a change from here on would
    // mean the block still follows it.
    const float y = block->transform().position().y;
    Steps(10);
    EXPECT_EQ(block->transform().position().y, y);
}

TEST_F(Collider2DTest, ShapeScaledToNothingStaysValidAndGrowsBack) {
    GameObject* bubble = GameObject::Create("bubble");
    bubble->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    auto* circle = bubble->AddComponent<CircleCollider2D>();
    circle->SetIsTrigger(true);
    bubble->AddComponent<Recorder>();
    // The rock's left edge is at 0.7, outside the circle's unscaled radius of 0.5, so the later
    // enter needs the scale of 2 to be applied.
    Rigidbody2D* rock = BoxBody("rock", 0.8f, 0.0f, 0.2f);
    rock->SetGravityScale(0.0f);
    Steps(3);
    EXPECT_EQ(Count("bubble.TriggerEnter:rock"), 0);

    bubble->transform().SetLocalScale({2.0f, 2.0f, 2.0f}); // radius 0.5 x 2 reaches the rock
    Steps(3);
    EXPECT_EQ(Count("bubble.TriggerEnter:rock"), 1);
}
