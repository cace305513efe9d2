#include "engine/physics/PlatformEffector2D.h"

#include "tests/engine/physics/PhysicsTest.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace engine;
using namespace physics_test;

namespace {

class PlatformEffector2DTest : public PhysicsTest {
protected:
    /// A one-way platform centred at y = 2, 0.5 thick: its top at 2.25.
    static PlatformEffector2D* OneWayPlatform() {
        GameObject* platform = Box("platform", 0.0f, 2.0f, 4.0f, 0.5f);
        return platform->AddComponent<PlatformEffector2D>();
    }

    /// A unit box thrown up from y = 0; returns the highest y it reached in the steps.
    float Throw(float upSpeed, int steps) {
        _hero = BoxBody("hero", 0.0f, 0.0f);
        _hero->gameObject().AddComponent<Recorder>();
        _hero->SetVelocity({0.0f, upSpeed});
        float highest = 0.0f;
        for (int i = 0; i < steps; ++i) {
            Steps(1);
            highest = std::max(highest, _hero->transform().position().y);
        }
        return highest;
    }

    /// The apex of a free throw with the same integration as the world (velocity first).
    static float FreeApex(float upSpeed) {
        float v = upSpeed, y = 0.0f;
        while (v - 9.81f * 0.02f > 0.0f) {
            v -= 9.81f * 0.02f;
            y += v * 0.02f;
        }
        return y;
    }

    Rigidbody2D* _hero = nullptr;
};

} // namespace

TEST_F(PlatformEffector2DTest, PassedFromBelowIsDisabledThenLandedOnFromAbove) {
    OneWayPlatform();
    const float highest = Throw(10.0f, 150); // apex about 5.1: clears the platform

    EXPECT_NEAR(highest, FreeApex(10.0f), 1e-3f); // nothing slowed it on the way up
    EXPECT_EQ(Seen("hero.Collision").front(), "hero.CollisionEnter:platform(disabled)");
    EXPECT_EQ(Count("hero.CollisionExit:platform(disabled)"), 1);
    EXPECT_EQ(Count("hero.CollisionEnter:platform"), 1); // the landing, enabled
    EXPECT_NEAR(_hero->transform().position().y, 2.75f, 0.03f);
    EXPECT_NEAR(_hero->velocity().y, 0.0f, 0.01f);
}

TEST_F(PlatformEffector2DTest, JumpThatDoesNotClearFallsBackThrough) {
    OneWayPlatform();
    const float highest = Throw(6.3f, 100); // apex about 2.0: the feet stay below the top

    EXPECT_NEAR(highest, FreeApex(6.3f), 1e-3f);
    EXPECT_LT(_hero->transform().position().y, -5.0f); // fell all the way back down
    EXPECT_EQ(Count("hero.CollisionEnter:platform(disabled)"), 1);
    EXPECT_EQ(Count("hero.CollisionEnter:platform"), 0);
    for (const std::string& line : Seen("hero.CollisionStay"))
        EXPECT_EQ(line, "hero.CollisionStay:platform(disabled)");
}

TEST_F(PlatformEffector2DTest, DisabledEffectorLeavesASolidPlatform) {
    OneWayPlatform()->SetEnabled(false);
    const float highest = Throw(10.0f, 50);

    EXPECT_LT(highest, 1.3f); // stopped by the platform's underside (1.75) with the box's top
    EXPECT_EQ(Count("hero.CollisionEnter:platform"), 1);
}
