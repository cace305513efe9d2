#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsTest.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;
using namespace physics_test;

namespace {

/// Runs an action from its enter callbacks (contact or trigger), with the other side's collider.
class Reactor : public Component {
public:
    std::function<void(Reactor&, Collider2D&)> onEnter;
    void OnCollisionEnter2D(const Collision2D& c) override {
        if (onEnter)
            onEnter(*this, c.collider());
    }
    void OnTriggerEnter2D(Collider2D& other) override {
        if (onEnter)
            onEnter(*this, other);
    }
};

/// Moves its object right at a fixed speed every frame (a script or a tween would do the same).
class Mover : public Component {
public:
    float speed = 2.0f;
    void Update() override { transform().Translate({speed * Time::deltaTime(), 0.0f, 0.0f}); }
};

class Physics2DModuleTest : public PhysicsTest {
protected:
    /// A static trigger box centred at (x, 0).
    static GameObject* Zone(const std::string& name, float x, float size) {
        GameObject* zone = Box(name, x, 0.0f, size, size);
        zone->GetComponent<Collider2D>()->SetIsTrigger(true);
        zone->AddComponent<Recorder>();
        return zone;
    }

    /// A weightless dynamic ball (radius 0.25) at (x, 0).
    static Rigidbody2D* Ball(const std::string& name, float x, Vector2 velocity = {}) {
        GameObject* go = GameObject::Create(name);
        go->transform().SetPosition({x, 0.0f, 0.0f});
        go->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
        go->AddComponent<Recorder>();
        auto* rb = go->AddComponent<Rigidbody2D>();
        rb->SetGravityScale(0.0f);
        rb->SetVelocity(velocity);
        return rb;
    }

    /// Enter, then only stays, then exit.
    static void ExpectEnterStaysExit(const std::vector<std::string>& seen, const std::string& self,
                                     const std::string& other, int minStays) {
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen.front(), self + ".TriggerEnter:" + other);
        EXPECT_EQ(seen.back(), self + ".TriggerExit:" + other);
        for (std::size_t i = 1; i + 1 < seen.size(); ++i)
            EXPECT_EQ(seen[i], self + ".TriggerStay:" + other) << "at " << i;
        EXPECT_GE(static_cast<int>(seen.size()) - 2, minStays);
    }
};

} // namespace

TEST_F(Physics2DModuleTest, TriggerEnterStayExitInOrderOnBothSides) {
    Zone("zone", 0.0f, 1.0f);
    Rigidbody2D* ball = Ball("ball", -2.0f, {5.0f, 0.0f}); // overlaps for 1.5 units: 15 steps
    Steps(60);
    ExpectEnterStaysExit(Seen("zone."), "zone", "ball", 12);
    ExpectEnterStaysExit(Seen("ball."), "ball", "zone", 12);
    EXPECT_EQ(Seen("zone.").size(), Seen("ball.").size());
    EXPECT_NEAR(ball->transform().position().x, 4.0f, 1e-3f); // a trigger pushes nothing
}

TEST_F(Physics2DModuleTest, TriggerExitWhenASideIsDisabledDeactivatedOrDestroyed) {
    enum class Removal { DisableCollider, Deactivate, Destroy, DestroyImmediate };
    struct Case {
        Removal removal;
        bool removeZone; // else the ball
    };
    const Case cases[] = {
        {Removal::DisableCollider, true},  {Removal::DisableCollider, false},  {Removal::Deactivate, true},
        {Removal::Deactivate, false},      {Removal::Destroy, true},           {Removal::Destroy, false},
        {Removal::DestroyImmediate, true}, {Removal::DestroyImmediate, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << index);
        const std::string zoneName = "zone" + std::to_string(index);
        const std::string ballName = "ball" + std::to_string(index);
        const float x = 10.0f * static_cast<float>(index++);
        GameObject* zone = Zone(zoneName, x, 2.0f);
        GameObject* ball = &Ball(ballName, x)->gameObject();
        Steps(3);
        ASSERT_EQ(Count(zoneName + ".TriggerEnter:" + ballName), 1);
        ASSERT_EQ(Count(zoneName + ".TriggerStay:" + ballName), 2);

        GameObject* removed = c.removeZone ? zone : ball;
        const std::string survivor = c.removeZone ? ballName : zoneName;
        const std::string gone = c.removeZone ? zoneName : ballName;
        const std::size_t before = Seen(survivor + ".").size();
        switch (c.removal) {
        case Removal::DisableCollider:
            removed->GetComponent<Collider2D>()->SetEnabled(false);
            break;
        case Removal::Deactivate:
            removed->SetActive(false);
            break;
        case Removal::Destroy:
            Object::Destroy(removed);
            break;
        case Removal::DestroyImmediate:
            Object::DestroyImmediate(removed);
            break;
        }
        Steps(5);
        std::vector<std::string> after = Seen(survivor + ".");
        after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
        // Destroy waits for the end of the frame, so that frame's step still sees the pair.
        std::vector<std::string> expected{survivor + ".TriggerExit:" + gone};
        if (c.removal == Removal::Destroy)
            expected.insert(expected.begin(), survivor + ".TriggerStay:" + gone);
        EXPECT_EQ(after, expected);
        // The removed side hears of it only while its object is still there and active.
        const int removedExits = Count(gone + ".TriggerExit:" + survivor);
        EXPECT_EQ(removedExits, c.removal == Removal::DisableCollider ? 1 : 0);
    }
}

TEST_F(Physics2DModuleTest, CallbacksReachTheColliderObjectThenItsBodyObject) {
    Zone("zone", 0.0f, 2.0f);
    GameObject* hero = GameObject::Create("hero");
    hero->AddComponent<Recorder>();
    hero->AddComponent<Rigidbody2D>()->SetGravityScale(0.0f);
    GameObject* feet = GameObject::Create("feet", &hero->transform());
    auto* sensor = feet->AddComponent<CircleCollider2D>();
    feet->AddComponent<Recorder>();
    Steps(2);
    // The same enter reaches the sensor's object first, then the hero's.
    ASSERT_GE(Calls().size(), 3u);
    const bool zoneFirst = Calls().front().rfind("zone.", 0) == 0;
    const std::vector<std::string> heroSide(Calls().begin() + (zoneFirst ? 1 : 0),
                                            Calls().begin() + (zoneFirst ? 3 : 2));
    EXPECT_EQ(heroSide, (std::vector<std::string>{"feet.TriggerEnter:zone", "hero.TriggerEnter:zone"}));
    EXPECT_EQ(Count("zone.TriggerEnter:feet"), 1);

    sensor->SetEnabled(false); // the body's object hears of the exit too
    Steps(1);
    EXPECT_EQ(Count("feet.TriggerExit:zone"), 1);
    EXPECT_EQ(Count("hero.TriggerExit:zone"), 1);
}

TEST_F(Physics2DModuleTest, DestroyingOrDisablingFromACallbackIsSafe) {
    enum class Action {
        DestroySelf,
        DestroyOtherImmediately,
        DisableOwnCollider,
        DestroyOwnColliderImmediately
    };
    const Action actions[] = {Action::DestroySelf, Action::DestroyOtherImmediately,
                              Action::DisableOwnCollider, Action::DestroyOwnColliderImmediately};
    int index = 0;
    for (Action action : actions) {
        SCOPED_TRACE(testing::Message() << "action " << index);
        const std::string pick = "pick" + std::to_string(index);
        const std::string hero = "hero" + std::to_string(index);
        const float x = 10.0f * static_cast<float>(index++);
        // A pick-up (trigger) reacts to the hero touching it; the hero's side must still get its
        // enter and then exactly one exit.
        GameObject* pickUp = Zone(pick, x, 1.0f);
        auto* reactor = pickUp->AddComponent<Reactor>();
        reactor->onEnter = [action](Reactor& self, Collider2D& other) {
            switch (action) {
            case Action::DestroySelf:
                Object::Destroy(&self.gameObject());
                break;
            case Action::DestroyOtherImmediately:
                Object::DestroyImmediate(&other.gameObject());
                break;
            case Action::DisableOwnCollider:
                self.GetComponent<Collider2D>()->SetEnabled(false);
                break;
            case Action::DestroyOwnColliderImmediately:
                Object::DestroyImmediate(self.GetComponent<Collider2D>());
                break;
            }
        };
        Ball(hero, x - 1.0f, {5.0f, 0.0f});
        Steps(20);
        EXPECT_EQ(Count(pick + ".TriggerEnter:" + hero), 1);
        if (action == Action::DestroyOtherImmediately) {
            // The hero is gone; it heard at most the enter, if its side came first.
            EXPECT_EQ(GameObject::Find(hero), nullptr);
            EXPECT_LE(Seen(hero + ".").size(), 1u);
        } else {
            EXPECT_EQ(Seen(hero + "."), (std::vector<std::string>{hero + ".TriggerEnter:" + pick,
                                                                  hero + ".TriggerExit:" + pick}));
        }
        EXPECT_EQ(Count(pick + ".TriggerStay:" + hero), 0);
    }

    // A falling crate destroys the ground it lands on, at once, from its own contact callback.
    Box("ground", 100.0f, 0.0f, 4.0f, 1.0f)->AddComponent<Recorder>();
    Rigidbody2D* crate = BoxBody("crate", 100.0f, 2.0f);
    crate->gameObject().AddComponent<Recorder>();
    crate->gameObject().AddComponent<Reactor>()->onEnter = [](Reactor&, Collider2D& other) {
        Object::DestroyImmediate(&other.gameObject());
    };
    Steps(60);
    EXPECT_EQ(Seen("crate."),
              (std::vector<std::string>{"crate.CollisionEnter:ground", "crate.CollisionExit:ground"}));
    EXPECT_LT(crate->transform().position().y, -1.0f); // nothing holds it now
}

TEST_F(Physics2DModuleTest, LayerChangeAtRunTimeRefiltersFixtures) {
    GameObject* zone = Zone("zone", 0.0f, 2.0f);
    Ball("ball", 0.0f);
    Physics2D::IgnoreLayerCollision(0, 18);
    Steps(2);
    ASSERT_EQ(Count("zone.TriggerEnter:ball"), 1);

    zone->SetLayer(18);
    Steps(3);
    EXPECT_EQ(Count("zone.TriggerExit:ball"), 1);
    const int stays = Count("zone.TriggerStay:ball");
    Steps(3);
    EXPECT_EQ(Count("zone.TriggerStay:ball"), stays);

    zone->SetLayer(0);
    Steps(3);
    EXPECT_EQ(Count("zone.TriggerEnter:ball"), 2);
}

TEST_F(Physics2DModuleTest, DynamicBodyParentedToAMovingPlatformIsCarried) {
    struct Rig {
        GameObject* platform;
        Rigidbody2D* hero;
    };
    auto make = [](float x, const std::string& name) {
        GameObject* platform = Box(name + "Platform", x, 0.0f, 6.0f, 1.0f);
        platform->AddComponent<Mover>()->speed = 2.0f;
        Rigidbody2D* hero = BoxBody(name, x, 1.0f);
        return Rig{platform, hero};
    };
    Rig carried = make(0.0f, "carried");
    Rig control = make(20.0f, "control");
    Steps(5); // settle on the platforms
    carried.hero->transform().SetParent(&carried.platform->transform());
    Steps(50); // the platforms move 2 units in this second

    EXPECT_NEAR(carried.platform->transform().position().x, 2.2f, 0.01f);
    EXPECT_NEAR(carried.hero->transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(carried.hero->transform().position().y, 1.0f, 0.03f);
    EXPECT_NEAR(carried.hero->velocity().x, 0.0f, 0.05f); // moved with the parent, not flung
    EXPECT_NEAR(control.hero->transform().position().x, 20.0f, 0.1f);
}

namespace {

/// Hears enters and exits only.
class EnterExitOnly : public Component {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter2D(Collider2D&) override { ++enters; }
    void OnTriggerExit2D(Collider2D&) override { ++exits; }
};

} // namespace

TEST_F(Physics2DModuleTest, StaysReachAListenerOnTheBodysObjectWhenTheCollidersListenToNothing) {
    // The stays of a pair are skipped only when no side would hear them: here the colliders'
    // own objects hear none, and the body's object does.
    GameObject* zone = Box("zone", 0.0f, 0.0f, 2.0f, 2.0f);
    zone->GetComponent<Collider2D>()->SetIsTrigger(true);
    auto* quiet = zone->AddComponent<EnterExitOnly>();
    GameObject* body = GameObject::Create("body");
    body->AddComponent<Recorder>();
    auto* rb = body->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0.0f);
    GameObject* part = GameObject::Create("part", &body->transform());
    part->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    Steps(5);
    EXPECT_EQ(quiet->enters, 1);
    EXPECT_EQ(Count("body.TriggerEnter:zone"), 1);
    EXPECT_EQ(Count("body.TriggerStay:zone"), 4);
    body->transform().SetPosition({5.0f, 0.0f, 0.0f});
    Steps(1);
    EXPECT_EQ(quiet->exits, 1);
    EXPECT_EQ(Count("body.TriggerExit:zone"), 1);
}
