#include "engine/physics/PhysicsArea2D.h"

#include "tests/engine/physics/PhysicsTest.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;
using namespace physics_test;

namespace {

constexpr int kGround = 8;
constexpr int kHazard = 9;
constexpr int kOther = 12;

/// A track piece by piece: ground, a platform over it, two platforms side by side with the same
/// top (a tie for a ray between them), a turned plank, a ball, a trigger zone, a tall block a
/// ray may start inside, and a thing on another layer.
class PhysicsArea2DTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Box("ground", 0.0f, -1.0f, 30.0f, 2.0f, kGround);
        Box("platform", 2.0f, 2.0f, 3.0f, 0.4f, kGround);
        Box("twinA", 6.0f, 1.0f, 2.0f, 0.5f, kGround);
        Box("twinB", 7.0f, 1.0f, 2.0f, 0.5f, kGround);
        GameObject* plank = Box("plank", -4.0f, 1.5f, 3.0f, 0.3f, kHazard);
        plank->transform().SetRotationZ(30.0f);
        GameObject* ball = GameObject::Create("ball");
        ball->SetLayer(kHazard);
        ball->transform().SetPosition({9.0f, 1.2f, 0.0f});
        ball->AddComponent<CircleCollider2D>()->SetRadius(0.6f);
        Box("zone", -1.0f, 2.0f, 1.0f, 4.0f, kHazard)->GetComponent<Collider2D>()->SetIsTrigger(true);
        Box("tower", 11.0f, 2.0f, 1.0f, 6.0f, kGround);
        Box("elsewhere", 4.0f, 3.0f, 1.0f, 1.0f, kOther);
        Steps(1);
    }
};

struct Ray {
    Vector2 origin;
    Vector2 direction;
    float distance;
    int mask;
};

void ExpectSameHit(const std::optional<RaycastHit2D>& area, const std::optional<RaycastHit2D>& world,
                   const Ray& r) {
    ASSERT_EQ(area.has_value(), world.has_value()) << "ray from " << r.origin.x << "," << r.origin.y;
    if (!world)
        return;
    EXPECT_EQ(area->collider, world->collider) << "ray from " << r.origin.x << "," << r.origin.y;
    EXPECT_EQ(area->point.x, world->point.x);
    EXPECT_EQ(area->point.y, world->point.y);
    EXPECT_EQ(area->normal.x, world->normal.x);
    EXPECT_EQ(area->normal.y, world->normal.y);
    EXPECT_EQ(area->distance, world->distance);
    EXPECT_EQ(area->fraction, world->fraction);
}

TEST_F(PhysicsArea2DTest, RaysInTheAreaHitExactlyWhatTheWorldsRaysHit) {
    PhysicsArea2D area;
    ASSERT_TRUE(area.Gather({-10.0f, -5.0f}, {14.0f, 8.0f}, (1 << kGround) | (1 << kHazard)));
    EXPECT_GE(area.count(), 8);
    const int ground = 1 << kGround, hazard = 1 << kHazard, both = ground | hazard;
    std::vector<Ray> rays;
    // Columns straight down across the whole track, from above and from under the platform.
    for (float x = -9.0f; x <= 13.0f; x += 0.25f) {
        rays.push_back({{x, 7.0f}, Vector2::down(), 11.0f, ground});
        rays.push_back({{x, 7.0f}, Vector2::down(), 11.0f, hazard});
        rays.push_back({{x, 1.7f}, Vector2::down(), 5.0f, both});
    }
    // Where the twins meet (the same top at the same distance), a ray starting inside the
    // tower, one starting on the ground's top, rays sideways and slanted, a zero-length one.
    rays.push_back({{7.0f, 6.0f}, Vector2::down(), 10.0f, ground});
    rays.push_back({{11.0f, 3.0f}, Vector2::down(), 4.0f, ground});
    rays.push_back({{3.0f, 0.0f}, Vector2::down(), 2.0f, ground});
    for (float y = 0.1f; y < 4.0f; y += 0.35f) {
        rays.push_back({{-8.0f, y}, Vector2::right(), 21.0f, hazard});
        rays.push_back({{-8.0f, y}, Vector2::right(), 21.0f, ground});
    }
    rays.push_back({{-6.0f, 5.0f}, {1.0f, -0.7f}, 12.0f, both});
    rays.push_back({{9.0f, 1.2f}, Vector2::up(), 0.0f, hazard});
    for (const Ray& r : rays)
        ExpectSameHit(area.Raycast(r.origin, r.direction, r.distance, r.mask),
                      Physics2D::Raycast(r.origin, r.direction, r.distance, r.mask), r);

    Physics2D::SetQueriesHitTriggers(false);
    Physics2D::SetQueriesStartInColliders(false);
    for (const Ray& r : rays)
        ExpectSameHit(area.Raycast(r.origin, r.direction, r.distance, r.mask),
                      Physics2D::Raycast(r.origin, r.direction, r.distance, r.mask), r);
}

/// Rays down every quarter unit over the whole track on each layer, and rays sideways.
std::vector<Ray> TrackRays() {
    const int ground = 1 << kGround, hazard = 1 << kHazard;
    std::vector<Ray> rays;
    for (float x = -9.0f; x <= 13.0f; x += 0.25f) {
        rays.push_back({{x, 7.0f}, Vector2::down(), 11.0f, ground});
        rays.push_back({{x, 7.0f}, Vector2::down(), 11.0f, hazard});
    }
    for (float y = 0.1f; y < 6.0f; y += 0.35f)
        rays.push_back({{-8.0f, y}, Vector2::right(), 21.0f, ground | hazard});
    return rays;
}

GameObject* Find(const char* name) {
    GameObject* go = GameObject::Find(name);
    EXPECT_NE(go, nullptr) << name;
    return go;
}

TEST_F(PhysicsArea2DTest, AChangeTheWorldSeesAfterTheGatherIsSeenByItsRays) {
    // Each change is made between the gather and the rays. What Box2D sees at once (a collider
    // made, disabled or put on another layer, a body switched off, a step that moved things) makes
    // the gathered shapes stale; a transform moved by code is seen by the world only at its next
    // step, so until then the gathered shapes still answer.
    GameObject* platform = Find("platform");
    GameObject* twinB = Find("twinB");
    struct Case {
        const char* change;
        std::function<void()> make;
        bool stillCurrent;
    };
    const Case cases[] = {
        {"a platform moved, then a step",
         [&] {
             platform->transform().SetPosition({8.5f, 3.0f, 0.0f});
             Steps(1);
         },
         false},
        {"a collider made", [] { Box("late", 3.0f, 4.5f, 2.0f, 0.5f, kGround); }, false},
        {"a collider disabled", [&] { platform->GetComponent<Collider2D>()->SetEnabled(false); }, false},
        {"an object deactivated", [&] { twinB->SetActive(false); }, false},
        {"a layer changed", [&] { platform->SetLayer(kOther); }, false},
        {"a body switched off",
         [] { GameObject::Find("lift")->GetComponent<Rigidbody2D>()->SetSimulated(false); }, false},
        {"a falling crate stepped", [] { Steps(3); }, false},
        {"a platform moved by code, not yet stepped",
         [&] {
             platform->transform().SetPosition({8.5f, 3.0f, 0.0f});
         },
         true},
        {"nothing", [] {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // A kinematic lift and a falling crate on the ground layer, made fresh for each case.
        GameObject* lift = Box("lift", 0.5f, 3.5f, 2.0f, 0.4f, kGround);
        lift->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
        Rigidbody2D* crate = BoxBody("crate", 5.0f, 5.0f, 1.0f, kGround);
        Steps(1);
        PhysicsArea2D area;
        ASSERT_TRUE(area.Gather({-10.0f, -5.0f}, {14.0f, 8.0f}, (1 << kGround) | (1 << kHazard)));
        ASSERT_TRUE(area.current());
        c.make();
        EXPECT_EQ(area.current(), c.stillCurrent);
        for (const Ray& r : TrackRays())
            ExpectSameHit(area.Raycast(r.origin, r.direction, r.distance, r.mask),
                          Physics2D::Raycast(r.origin, r.direction, r.distance, r.mask), r);
        // Gathered again, it answers from what it holds once more.
        ASSERT_TRUE(area.Gather({-10.0f, -5.0f}, {14.0f, 8.0f}, (1 << kGround) | (1 << kHazard)));
        EXPECT_TRUE(area.current());
        for (const Ray& r : TrackRays())
            ExpectSameHit(area.Raycast(r.origin, r.direction, r.distance, r.mask),
                          Physics2D::Raycast(r.origin, r.direction, r.distance, r.mask), r);
        // Back as it was for the next case.
        Object::DestroyImmediate(lift);
        Object::DestroyImmediate(&crate->gameObject());
        if (GameObject* late = GameObject::Find("late"))
            Object::DestroyImmediate(late);
        platform->transform().SetPosition({2.0f, 2.0f, 0.0f});
        platform->SetLayer(kGround);
        platform->GetComponent<Collider2D>()->SetEnabled(true);
        twinB->SetActive(true);
        Steps(1);
    }
}

TEST_F(PhysicsArea2DTest, EquallyNearShapesAreDecidedAsTheWorldDecidesThem) {
    // Rows of blocks with the same top, touching side by side, and stacks of blocks in the very
    // same place, made in a scrambled order so that the world's tree does not hold them in the
    // order they were made: a ray down a seam or through a stack meets several shapes at the same
    // distance (and one starting inside a stack is inside all of them). The world keeps the last
    // equally near one its tree walk meets, and the first one holding the start.
    const int order[] = {5, 0, 9, 3, 7, 1, 11, 4, 8, 2, 10, 6};
    for (int i : order) {
        const float x = 20.0f + static_cast<float>(i);
        Box("row", x, 1.0f, 1.0f, 0.5f, kGround);
        if (i % 3 == 0)
            for (int copy = 0; copy < 3; ++copy)
                Box("stack", x + 0.5f, 3.0f, 1.0f, 0.5f, kGround);
    }
    Steps(1);
    PhysicsArea2D area;
    ASSERT_TRUE(area.Gather({18.0f, -3.0f}, {34.0f, 6.0f}, 1 << kGround));
    int ties = 0;
    for (float x = 19.5f; x <= 32.5f; x += 0.5f) {
        for (float top : {5.0f, 3.1f, 1.1f}) {
            const Ray r{{x, top}, Vector2::down(), 6.0f, 1 << kGround};
            const auto world = Physics2D::Raycast(r.origin, r.direction, r.distance, r.mask);
            ExpectSameHit(area.Raycast(r.origin, r.direction, r.distance, r.mask), world, r);
            ties += world && (world->collider->gameObject().name() == "stack" || x == std::floor(x) + 0.5f);
        }
    }
    EXPECT_GT(ties, 20);
}

TEST_F(PhysicsArea2DTest, WhatItCannotAnswerGoesToTheWorld) {
    PhysicsArea2D area;
    ASSERT_TRUE(area.Gather({0.0f, 0.0f}, {3.0f, 3.0f}, 1 << kGround));
    // Leaving the area, and asking for a layer it did not gather: the world answers.
    const auto out = area.Raycast({1.0f, 2.5f}, Vector2::down(), 10.0f, 1 << kGround);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->collider->gameObject().name(), "platform");
    const auto far = area.Raycast({1.0f, -0.5f}, Vector2::down(), 0.4f, 1 << kGround);
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ(far->collider->gameObject().name(), "ground"); // starts inside it
    const auto other = area.Raycast({4.0f, 2.9f}, Vector2::up(), 1.0f, 1 << kOther);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->collider->gameObject().name(), "elsewhere");
    // Nothing gathered yet: every ray is the world's.
    PhysicsArea2D empty;
    const auto fresh = empty.Raycast({6.5f, 3.0f}, Vector2::down(), 5.0f, 1 << kGround);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_EQ(fresh->point.y, 1.25f);
}

} // namespace
