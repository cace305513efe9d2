#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsTest.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

using namespace engine;
using namespace physics_test;

namespace {

class Rigidbody2DTest : public PhysicsTest {};

} // namespace

TEST_F(Rigidbody2DTest, FallsAndRestsOnPlatform) {
    Box("ground", 0.0f, 0.0f, 10.0f, 1.0f)->AddComponent<Recorder>(); // top at y = 0.5
    Rigidbody2D* body = BoxBody("crate", 0.0f, 3.0f);
    auto* crate = body->gameObject().AddComponent<Recorder>();

    Steps(100); // 2 s

    // Resting on the top, the box's centre half a unit above it (Box2D keeps a skin of ~1 cm).
    EXPECT_NEAR(body->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(body->velocity().y, 0.0f, 0.01f);
    EXPECT_EQ(Count("crate.CollisionEnter:ground"), 1);
    EXPECT_EQ(Count("ground.CollisionEnter:crate"), 1);
    EXPECT_EQ(Count("crate.CollisionExit:ground"), 0);
    // One stay every step after the enter, also once the crate has fallen asleep on the ground.
    EXPECT_FALSE(body->IsAwake());
    const int stays = Count("crate.CollisionStay:ground");
    EXPECT_GT(stays, 50);
    Steps(10);
    EXPECT_EQ(Count("crate.CollisionStay:ground"), stays + 10);
    // In the crate's callback the ground pushes up, at the top of the ground.
    ASSERT_GE(crate->last.contactCount(), 1);
    EXPECT_NEAR(crate->last.GetContact(0).normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(crate->last.GetContact(0).point.y, 0.5f, 0.03f);
    EXPECT_EQ(&crate->last.otherCollider(), body->GetComponent<Collider2D>());
    EXPECT_EQ(crate->last.rigidbody(), nullptr); // the ground has no body of its own
    EXPECT_EQ(crate->last.otherRigidbody(), body);
}

TEST_F(Rigidbody2DTest, KinematicBodyIgnoresGravityAndForces) {
    Rigidbody2D* body = BoxBody("lift", 0.0f, 5.0f);
    body->SetIsKinematic(true);
    body->AddForce({0.0f, 500.0f});
    body->AddForce({100.0f, 0.0f}, ForceMode2D::Impulse);
    Steps(25);
    EXPECT_EQ(body->transform().position(), (Vector3{0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(body->velocity(), Vector2::zero());

    body->SetVelocity({1.0f, 0.0f}); // its own velocity still moves it
    Steps(50);
    EXPECT_NEAR(body->transform().position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(body->transform().position().y, 5.0f, 1e-5f);
}

TEST_F(Rigidbody2DTest, AddForceChangesVelocityByForceOverMassTimesOneStep) {
    struct Case {
        float mass;
        ForceMode2D mode;
        float amount;
        float expectedDelta;
    };
    // A force acts for one fixed step: dv = F / m x 0.02. An impulse acts at once: dv = J / m.
    const Case cases[] = {
        {1.0f, ForceMode2D::Force, 700.0f, 14.0f},
        {2.0f, ForceMode2D::Force, 700.0f, 7.0f},
        {2.0f, ForceMode2D::Impulse, 10.0f, 5.0f},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mass " << c.mass << " amount " << c.amount);
        Rigidbody2D* body = BoxBody("jumper", x += 5.0f, 0.0f, 3.0f); // the collider's area plays no part
        body->SetGravityScale(0.0f);
        body->SetMass(c.mass);
        Steps(1);
        body->AddForce({0.0f, c.amount}, c.mode);
        Steps(1);
        EXPECT_NEAR(body->velocity().y, c.expectedDelta, 1e-4f);
        Steps(3); // and nothing more afterwards
        EXPECT_NEAR(body->velocity().y, c.expectedDelta, 1e-4f);
    }
}

TEST_F(Rigidbody2DTest, MovedTransformMovesBodyAndKeepsVelocity) {
    Rigidbody2D* body = BoxBody("runner", 0.0f, 0.0f);
    body->SetGravityScale(0.0f);
    body->SetVelocity({2.0f, 0.0f});
    Steps(1);
    EXPECT_NEAR(body->transform().position().x, 0.04f, 1e-5f);

    body->transform().SetPosition({10.0f, 5.0f, 3.0f}); // code moves it; z is the renderer's
    Steps(1);
    EXPECT_NEAR(body->position().x, 10.04f, 1e-4f);
    EXPECT_NEAR(body->position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(body->velocity().x, 2.0f, 1e-5f);
    EXPECT_NEAR(body->transform().position().x, 10.04f, 1e-4f);
    EXPECT_EQ(body->transform().position().z, 3.0f);
}

TEST_F(Rigidbody2DTest, StepsFollowScaledTimeAndStopAtTimeScaleZero) {
    Rigidbody2D* body = BoxBody("stone", 0.0f, 100.0f);
    Time::SetTimeScale(0.0f);
    Steps(30);
    EXPECT_EQ(body->transform().position().y, 100.0f);
    EXPECT_EQ(body->velocity().y, 0.0f);

    Time::SetTimeScale(0.5f);
    Steps(10); // 10 frames of 0.02 s at half speed: 5 steps
    EXPECT_NEAR(body->velocity().y, -9.81f * 0.02f * 5.0f, 1e-3f);
}

TEST_F(Rigidbody2DTest, SimulatedFalseFreezesBodyAndEndsItsContacts) {
    Box("ground", 0.0f, 0.0f, 10.0f, 1.0f)->AddComponent<Recorder>();
    Rigidbody2D* body = BoxBody("crate", 0.0f, 1.0f);
    Steps(10);
    ASSERT_EQ(Count("ground.CollisionEnter:crate"), 1);

    body->SetSimulated(false);
    body->transform().SetPosition({0.0f, 4.0f, 0.0f});
    Steps(10);
    EXPECT_EQ(Count("ground.CollisionExit:crate"), 1);
    EXPECT_EQ(body->transform().position().y, 4.0f);

    body->SetSimulated(true);
    Steps(10);
    EXPECT_LT(body->transform().position().y, 4.0f);
}

TEST_F(Rigidbody2DTest, NonFiniteValuesAreRefusedWithAnError) {
    Rigidbody2D* body = BoxBody("crate", 1.0f, 2.0f);
    body->SetGravityScale(0.0f);
    body->SetVelocity({1.0f, 0.0f});
    LogCapture log;
    body->SetVelocity({std::nanf(""), 0.0f});
    body->AddForce({0.0f, std::numeric_limits<float>::infinity()});
    body->transform().SetPosition({std::nanf(""), 2.0f, 0.0f});
    Steps(1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Rigidbody2D::SetVelocity"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Rigidbody2D::AddForce"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "'crate' has a position or rotation that is not a finite number"));
    EXPECT_NEAR(body->position().x, 1.02f, 1e-5f); // the body went on as before
    EXPECT_EQ(body->velocity(), (Vector2{1.0f, 0.0f}));

    body->transform().SetPosition({5.0f, 2.0f, 0.0f}); // a good position is taken again
    Steps(1);
    EXPECT_NEAR(body->position().x, 5.02f, 1e-5f);
}

namespace {

class Rigidbody2DSettingsTest : public PhysicsTest {
protected:
    AppOptions Options() const override {
        AppOptions o = PhysicsTest::Options();
        const std::string file = (_dataDir / "settings.json").string();
        std::ofstream(file) << R"({"physics": {"gravityX": 1.5, "gravityY": -20}})";
        o.settingsFile = file;
        return o;
    }
};

} // namespace

TEST_F(Rigidbody2DSettingsTest, GravityComesFromSettings) {
    EXPECT_EQ(Physics2D::gravity(), (Vector2{1.5f, -20.0f}));
    Rigidbody2D* body = BoxBody("stone", 0.0f, 0.0f);
    body->SetGravityScale(0.5f);
    Steps(1);
    EXPECT_NEAR(body->velocity().x, 1.5f * 0.5f * 0.02f, 1e-5f);
    EXPECT_NEAR(body->velocity().y, -20.0f * 0.5f * 0.02f, 1e-5f);
}
