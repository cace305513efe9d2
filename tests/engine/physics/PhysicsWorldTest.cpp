// The physics world's own bookkeeping: moving a body as b2Body::SetTransform would, looking only
// at the colliders whose transforms changed, and the stay callbacks of pairs whose listeners come
// or go while they touch.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsTest.h"

#include <box2d/box2d.h>
#include <cctype>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;
using physics_test::Calls;
using physics_test::PhysicsTest;
using physics_test::Recorder;

// ---- Teleport against b2Body::SetTransform, on two worlds built alike ----

/// A world with a field of static boxes (so that the broad-phase tree has some depth), a mover
/// with three off-centre shapes (so that its centre of mass is not its origin) and a resting box
/// the mover sweeps over.
struct Field {
    b2World world{b2Vec2(0.0f, -9.81f)};
    b2Body* mover = nullptr;
    std::vector<b2Fixture*> fixtures; // in the order they were made: their user data is the index

    explicit Field(b2BodyType moverType) {
        int index = 0;
        auto add = [&](b2Body* body, const b2Shape& shape, bool sensor) {
            b2FixtureDef def;
            def.shape = &shape;
            def.density = 1.0f;
            def.isSensor = sensor;
            def.userData.pointer = static_cast<std::uintptr_t>(index++);
            fixtures.push_back(body->CreateFixture(&def));
        };
        for (int i = 0; i < 40; ++i) {
            b2BodyDef def;
            def.position.Set(0.7f * static_cast<float>(i) - 4.0f, static_cast<float>(i % 5) - 2.0f);
            b2PolygonShape box;
            box.SetAsBox(0.3f + 0.05f * static_cast<float>(i % 3), 0.2f);
            add(world.CreateBody(&def), box, i % 4 == 0);
        }
        b2BodyDef rest;
        rest.type = b2_dynamicBody;
        rest.position.Set(2.0f, 3.0f);
        b2PolygonShape restBox;
        restBox.SetAsBox(0.5f, 0.5f);
        add(world.CreateBody(&rest), restBox, false);

        b2BodyDef def;
        def.type = moverType;
        def.position.Set(-3.0f, 3.2f);
        mover = world.CreateBody(&def);
        b2PolygonShape feet;
        feet.SetAsBox(0.3f, 0.25f, b2Vec2(0.1f, 0.2f), 0.0f);
        add(mover, feet, false);
        b2PolygonShape tilted;
        tilted.SetAsBox(0.55f, 0.75f, b2Vec2(0.1f, 0.75f), 0.3f);
        add(mover, tilted, true);
        b2CircleShape head;
        head.m_p.Set(0.2f, 1.3f);
        head.m_radius = 0.4f;
        add(mover, head, false);
    }

    /// The index of each fixture whose tree box meets the box, in the order the tree meets them.
    std::vector<int> Query(const b2AABB& box) const {
        struct Collect final : b2QueryCallback {
            std::vector<int> found;
            bool ReportFixture(b2Fixture* f) override {
                found.push_back(static_cast<int>(f->GetUserData().pointer));
                return true;
            }
        } collect;
        world.QueryAABB(&collect, box);
        return collect.found;
    }
};

struct Move {
    float dx, dy, angle;
};

struct TeleportCase {
    const char* name;
    b2BodyType type;
    std::vector<Move> moves;
};

void ExpectSame(const b2AABB& a, const b2AABB& b, const std::string& what) {
    EXPECT_EQ(a.lowerBound.x, b.lowerBound.x) << what;
    EXPECT_EQ(a.lowerBound.y, b.lowerBound.y) << what;
    EXPECT_EQ(a.upperBound.x, b.upperBound.x) << what;
    EXPECT_EQ(a.upperBound.y, b.upperBound.y) << what;
}

/// Everything a teleport can change, compared exactly.
void ExpectSameWorlds(const Field& reference, const Field& teleported, const std::string& when) {
    const b2Transform& xa = reference.mover->GetTransform();
    const b2Transform& xb = teleported.mover->GetTransform();
    EXPECT_EQ(xa.p.x, xb.p.x) << when;
    EXPECT_EQ(xa.p.y, xb.p.y) << when;
    EXPECT_EQ(xa.q.s, xb.q.s) << when;
    EXPECT_EQ(xa.q.c, xb.q.c) << when;
    EXPECT_EQ(reference.mover->GetWorldCenter().x, teleported.mover->GetWorldCenter().x) << when;
    EXPECT_EQ(reference.mover->GetWorldCenter().y, teleported.mover->GetWorldCenter().y) << when;
    EXPECT_EQ(reference.mover->GetAngle(), teleported.mover->GetAngle()) << when;
    EXPECT_EQ(reference.mover->GetLinearVelocity().y, teleported.mover->GetLinearVelocity().y) << when;
    for (std::size_t i = 0; i < reference.fixtures.size(); ++i)
        ExpectSame(reference.fixtures[i]->GetAABB(0), teleported.fixtures[i]->GetAABB(0),
                   when + ", box of fixture " + std::to_string(i));
    EXPECT_EQ(reference.world.GetTreeHeight(), teleported.world.GetTreeHeight()) << when;
    EXPECT_EQ(reference.world.GetTreeBalance(), teleported.world.GetTreeBalance()) << when;
    EXPECT_EQ(reference.world.GetTreeQuality(), teleported.world.GetTreeQuality()) << when;
    // The tree's boxes and their order, through queries all over the field.
    for (float x = -6.0f; x < 26.0f; x += 1.5f) {
        b2AABB probe;
        probe.lowerBound.Set(x, -3.0f);
        probe.upperBound.Set(x + 1.0f, 5.0f);
        EXPECT_EQ(reference.Query(probe), teleported.Query(probe)) << when << ", query at x " << x;
    }
    auto contacts = [](const b2World& w) {
        std::vector<std::string> out;
        for (const b2Contact* c = w.GetContactList(); c != nullptr; c = c->GetNext())
            out.push_back(std::to_string(const_cast<b2Contact*>(c)->GetFixtureA()->GetUserData().pointer) +
                          "-" +
                          std::to_string(const_cast<b2Contact*>(c)->GetFixtureB()->GetUserData().pointer) +
                          (c->IsTouching() ? " touching" : ""));
        return out;
    };
    EXPECT_EQ(contacts(reference.world), contacts(teleported.world)) << when;
}

class TeleportTest : public testing::TestWithParam<TeleportCase> {};

TEST_P(TeleportTest, LeavesTheWorldExactlyAsSetTransformDoes) {
    const TeleportCase& c = GetParam();
    Field reference(c.type);
    Field teleported(c.type);
    b2Vec2 at = reference.mover->GetPosition();
    int step = 0;
    for (const Move& m : c.moves) {
        at += b2Vec2(m.dx, m.dy);
        reference.mover->SetTransform(at, m.angle);
        PhysicsWorld::Teleport(*teleported.mover, at, m.angle);
        const std::string when = std::string(c.name) + ", move " + std::to_string(step);
        ExpectSameWorlds(reference, teleported, when + " (before the step)");
        // The step finds the pairs the move made and moves what the solver moves.
        reference.world.Step(0.02f, 8, 3);
        teleported.world.Step(0.02f, 8, 3);
        ExpectSameWorlds(reference, teleported, when + " (after the step)");
        at = reference.mover->GetPosition();
        ++step;
    }
}

std::vector<Move> Run(float dx, int count) {
    std::vector<Move> moves;
    for (int i = 0; i < count; ++i)
        moves.push_back({dx, 0.0f, 0.0f});
    return moves;
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TeleportTest,
    testing::Values(
        // small steps that mostly stay inside the shapes' tree boxes, and steps that always leave
        TeleportCase{"running", b2_dynamicBody, Run(0.12f, 60)},
        TeleportCase{"creeping", b2_dynamicBody, Run(0.01f, 30)},
        TeleportCase{"dashing", b2_dynamicBody, Run(0.9f, 25)},
        TeleportCase{"turning and going back",
                     b2_dynamicBody,
                     {{0.3f, 0.0f, 0.2f},
                      {0.0f, 0.0f, 0.4f},
                      {-0.5f, 0.1f, -1.0f},
                      {0.0f, 0.0f, 0.0f},
                      {2.0f, -0.6f, 3.0f},
                      {-0.05f, 0.0f, 3.0f},
                      {0.0f, 0.0f, 3.0f}}},
        TeleportCase{"a static body carried along", b2_staticBody, Run(0.15f, 40)},
        TeleportCase{"a kinematic body carried along", b2_kinematicBody, Run(0.2f, 40)}),
    [](const testing::TestParamInfo<TeleportCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// ---- Colliders looked at only when their transforms changed ----

class PhysicsWorldTest : public PhysicsTest {
protected:
    static constexpr int kMarkLayer = 3;

    /// What a downward ray at x meets first on the marks' layer, by object name ("" for nothing).
    static std::string HitAt(float x) {
        const auto hit = Physics2D::Raycast({x, 10.0f}, {0.0f, -1.0f}, 20.0f, 1 << kMarkLayer);
        return hit ? hit->collider->objectName() : std::string();
    }

    /// A body without gravity for the moved trigger to find (it stays awake over these few steps).
    static Rigidbody2D* Ball(float x) {
        Rigidbody2D* rb = BoxBody("ball", x, 0.0f, 0.5f);
        rb->SetGravityScale(0.0f);
        rb->gameObject().AddComponent<Recorder>();
        return rb;
    }
};

/// How the trigger is moved onto the ball: each way reaches it only through the change list of a
/// transform.
enum class MoveBy {
    OwnTransform,
    Parent,
    Grandparent,
    SecondColliderOnObject,
    AfterEarlierSiblingRemoved,
    AfterLaterSiblingRemoved,
    WhileStopped
};

struct MovedCase {
    const char* name;
    MoveBy by;
};

class MovedColliderTest : public PhysicsWorldTest, public testing::WithParamInterface<MovedCase> {};

TEST_P(MovedColliderTest, IsSeenAtItsNewPlaceByQueriesAndContactsInTheSameStep) {
    const MovedCase& c = GetParam();
    Ball(5.0f);
    GameObject* grandparent = GameObject::Create("grandparent");
    GameObject* parent = GameObject::Create("parent", &grandparent->transform());
    GameObject* mark = GameObject::Create("mark", &parent->transform());
    mark->SetLayer(kMarkLayer);
    mark->transform().SetLocalPosition({-5.0f, 0.0f, 0.0f});
    auto* first = mark->AddComponent<BoxCollider2D>();
    first->SetSize({0.4f, 0.4f});
    first->SetIsTrigger(true);
    const bool two = c.by == MoveBy::SecondColliderOnObject || c.by == MoveBy::AfterEarlierSiblingRemoved ||
                     c.by == MoveBy::AfterLaterSiblingRemoved;
    if (two) {
        // Two colliders on one transform: the one kept reaches the ball, the other stays above it.
        auto* second = mark->AddComponent<BoxCollider2D>();
        second->SetSize({0.4f, 0.4f});
        second->SetIsTrigger(true);
        BoxCollider2D* away = c.by == MoveBy::AfterLaterSiblingRemoved ? second : first;
        away->SetOffset({0.0f, 6.0f});
    }
    Steps(2);
    ASSERT_EQ(HitAt(-5.0f), "mark");
    ASSERT_TRUE(Calls().empty());

    if (c.by == MoveBy::AfterEarlierSiblingRemoved || c.by == MoveBy::AfterLaterSiblingRemoved) {
        const auto colliders = mark->GetComponents<BoxCollider2D>();
        Object::DestroyImmediate(c.by == MoveBy::AfterEarlierSiblingRemoved ? colliders.front()
                                                                            : colliders.back());
        Steps(1);
    }
    if (c.by == MoveBy::WhileStopped)
        Time::SetTimeScale(0.0f);
    switch (c.by) {
    case MoveBy::Parent:
        parent->transform().SetLocalPosition({10.0f, 0.0f, 0.0f});
        break;
    case MoveBy::Grandparent:
        grandparent->transform().SetPosition({10.0f, 0.0f, 0.0f});
        break;
    default:
        mark->transform().SetLocalPosition({5.0f, 0.0f, 0.0f});
        break;
    }
    if (c.by == MoveBy::WhileStopped) {
        Steps(3); // no step: nothing moves yet
        EXPECT_EQ(HitAt(-5.0f), "mark");
        Time::SetTimeScale(1.0f);
    }
    Steps(1);
    EXPECT_EQ(HitAt(-5.0f), "") << c.name;
    EXPECT_EQ(HitAt(5.0f), "mark") << c.name; // the trigger, above the ball
    EXPECT_EQ(Calls(), std::vector<std::string>{"ball.TriggerEnter:mark"}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MovedColliderTest,
    testing::Values(MovedCase{"own transform", MoveBy::OwnTransform}, MovedCase{"parent", MoveBy::Parent},
                    MovedCase{"grandparent", MoveBy::Grandparent},
                    MovedCase{"second collider", MoveBy::SecondColliderOnObject},
                    MovedCase{"after earlier sibling removed", MoveBy::AfterEarlierSiblingRemoved},
                    MovedCase{"after later sibling removed", MoveBy::AfterLaterSiblingRemoved},
                    MovedCase{"while stopped", MoveBy::WhileStopped}),
    [](const testing::TestParamInfo<MovedCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p)
            name += *p == ' ' ? '_' : *p;
        return name;
    });

TEST_F(PhysicsWorldTest, ColliderInAReusedSlotAndSwitchedOffAndOnIsStillFollowed) {
    Ball(5.0f);
    GameObject* gone = Box("gone", 20.0f, 0.0f, 0.4f, 0.4f, kMarkLayer);
    Steps(1);
    Object::DestroyImmediate(gone); // frees a slot the next collider takes
    GameObject* mark = Box("mark", -5.0f, 0.0f, 0.4f, 0.4f, kMarkLayer);
    mark->GetComponent<Collider2D>()->SetIsTrigger(true);
    Steps(1);
    ASSERT_EQ(HitAt(-5.0f), "mark");

    // Off (its slot freed) and on again (a slot taken anew), then moved.
    mark->SetActive(false);
    mark->SetActive(true);
    mark->transform().SetPosition({5.0f, 0.0f, 0.0f});
    Steps(1);
    EXPECT_EQ(HitAt(5.0f), "mark");
    EXPECT_EQ(Calls(), std::vector<std::string>{"ball.TriggerEnter:mark"});
}

// ---- Stays of pairs whose listeners change while they touch ----

/// Hears only stays, and counts them.
class StayCounter : public Component {
public:
    void OnTriggerStay2D(Collider2D&) override { ++stays; }
    int stays = 0;
};

TEST_F(PhysicsWorldTest, StaysReachListenersAddedWhileThePairTouches) {
    Rigidbody2D* ball = BoxBody("ball", 0.0f, 0.0f, 0.5f);
    ball->SetGravityScale(0.0f);
    GameObject* mark = Box("mark", 0.0f, 0.0f, 1.0f, 1.0f);
    mark->GetComponent<Collider2D>()->SetIsTrigger(true);
    Steps(3); // touching, and nobody hears stays
    ASSERT_EQ(PhysicsWorld::Current()->touchingCount(), 1u);

    auto* counter = mark->AddComponent<StayCounter>();
    Steps(3);
    EXPECT_EQ(counter->stays, 3);

    // One on the other side comes as the first one goes.
    auto* other = ball->gameObject().AddComponent<StayCounter>();
    Object::DestroyImmediate(counter);
    Steps(2);
    EXPECT_EQ(other->stays, 2);
}

} // namespace
