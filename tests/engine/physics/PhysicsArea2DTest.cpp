#include "engine/physics/PhysicsArea2D.h"

#include "tests/engine/physics/PhysicsTest.h"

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
