// The physics world's own bookkeeping: moving a body as b2Body::SetTransform would, looking only
// at the colliders whose transforms changed, and the stay callbacks of pairs whose listeners come
// or go while they touch.
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsTest.h"

#include <algorithm>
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

/// The mover's pose, centre and velocity, and every fixture's box, compared exactly.
void ExpectSameBodies(const Field& reference, const Field& teleported, const std::string& when) {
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
}

/// Everything a teleport can change, compared exactly.
void ExpectSameWorlds(const Field& reference, const Field& teleported, const std::string& when) {
    ExpectSameBodies(reference, teleported, when);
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

const std::vector<TeleportCase> kTeleportCases = {
    // small steps that mostly stay inside the shapes' tree boxes, and steps that always leave
    {"running", b2_dynamicBody, Run(0.12f, 60)},
    {"creeping", b2_dynamicBody, Run(0.01f, 30)},
    {"dashing", b2_dynamicBody, Run(0.9f, 25)},
    {"turning and going back",
     b2_dynamicBody,
     {{0.3f, 0.0f, 0.2f},
      {0.0f, 0.0f, 0.4f},
      {-0.5f, 0.1f, -1.0f},
      {0.0f, 0.0f, 0.0f},
      {2.0f, -0.6f, 3.0f},
      {-0.05f, 0.0f, 3.0f},
      {0.0f, 0.0f, 3.0f}}},
    {"a static body carried along", b2_staticBody, Run(0.15f, 40)},
    {"a kinematic body carried along", b2_kinematicBody, Run(0.2f, 40)},
};

std::string CaseName(const testing::TestParamInfo<TeleportCase>& info) {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Moves, TeleportTest, testing::ValuesIn(kTeleportCases), CaseName);

// ---- Teleport with room ahead: the same bodies and contacts, tree entries kept for longer ----

/// Records the begins and ends of one step, as sorted pairs of fixture indices.
struct StepLog final : b2ContactListener {
    std::vector<std::string> events;
    static std::string Name(b2Contact* c) {
        const auto a = c->GetFixtureA()->GetUserData().pointer, b = c->GetFixtureB()->GetUserData().pointer;
        return std::to_string(std::min(a, b)) + "-" + std::to_string(std::max(a, b));
    }
    void BeginContact(b2Contact* c) override { events.push_back("begin " + Name(c)); }
    void EndContact(b2Contact* c) override { events.push_back("end " + Name(c)); }
    std::vector<std::string> Take() {
        std::vector<std::string> out = std::move(events);
        events.clear();
        std::sort(out.begin(), out.end());
        return out;
    }
};

std::vector<std::string> Touching(const b2World& w) {
    std::vector<std::string> out;
    for (const b2Contact* c = w.GetContactList(); c != nullptr; c = c->GetNext())
        if (c->IsTouching())
            out.push_back(StepLog::Name(const_cast<b2Contact*>(c)));
    std::sort(out.begin(), out.end());
    return out;
}

b2BroadPhase& BroadPhaseOf(b2World& world) {
    return const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase;
}

/// The tree entries of a body's shapes, found through the tree itself.
std::vector<const b2FixtureProxy*> EntriesOf(b2World& world, b2Body& body) {
    struct Find {
        const b2BroadPhase& tree;
        const b2Fixture* fixture;
        const b2FixtureProxy* found = nullptr;
        bool QueryCallback(int32 id) {
            const auto* entry = static_cast<const b2FixtureProxy*>(tree.GetUserData(id));
            if (entry->fixture != fixture)
                return true;
            found = entry;
            return false;
        }
    };
    std::vector<const b2FixtureProxy*> out;
    for (const b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext()) {
        Find find{BroadPhaseOf(world), f};
        BroadPhaseOf(world).Query(&find, f->GetAABB(0));
        out.push_back(find.found);
    }
    return out;
}

class TeleportAheadTest : public testing::TestWithParam<TeleportCase> {};

TEST_P(TeleportAheadTest, MovesAsSetTransformDoesAndMeetsTheSameContactsInTheSameSteps) {
    const TeleportCase& c = GetParam();
    Field reference(c.type);
    Field teleported(c.type);
    StepLog referenceLog, teleportedLog;
    reference.world.SetContactListener(&referenceLog);
    teleported.world.SetContactListener(&teleportedLog);
    b2BroadPhase& tree = BroadPhaseOf(teleported.world);
    b2Vec2 at = reference.mover->GetPosition();
    int step = 0;
    for (const Move& m : c.moves) {
        const b2Vec2 from = at;
        at += b2Vec2(m.dx, m.dy);
        reference.mover->SetTransform(at, m.angle);
        PhysicsWorld::Teleport(*teleported.mover, at, m.angle, true);
        const std::string when = std::string(c.name) + ", move " + std::to_string(step);
        ExpectSameBodies(reference, teleported, when + " (before the step)");
        // Each entry holds its shape, and is the one b2DynamicTree::MoveProxy keeps for this move
        // with the room ahead it is given (the move, within kMaxRoomAhead on each axis): asking
        // the tree again changes nothing.
        const b2Vec2 move = at - from;
        constexpr float most = PhysicsWorld::kMaxRoomAhead;
        const b2Vec2 room(std::clamp(move.x, -most, most), std::clamp(move.y, -most, most));
        for (const b2FixtureProxy* entry : EntriesOf(teleported.world, *teleported.mover)) {
            ASSERT_NE(entry, nullptr) << when;
            const b2AABB kept = tree.GetFatAABB(entry->proxyId);
            EXPECT_TRUE(kept.Contains(entry->aabb)) << when;
            tree.MoveProxy(entry->proxyId, entry->aabb, room);
            ExpectSame(kept, tree.GetFatAABB(entry->proxyId), when + ", the tree's own answer");
        }
        reference.world.Step(0.02f, 8, 3);
        teleported.world.Step(0.02f, 8, 3);
        ExpectSameBodies(reference, teleported, when + " (after the step)");
        // No contact found late or missed, none ended at another step.
        EXPECT_EQ(referenceLog.Take(), teleportedLog.Take()) << when;
        EXPECT_EQ(Touching(reference.world), Touching(teleported.world)) << when;
        at = reference.mover->GetPosition();
        ++step;
    }
}

TEST(TeleportAheadTest, ASteadyMoverKeepsItsTreeEntriesForSeveralSteps) {
    // A static body carried 0.12 units a step (the hero's run): without room every move rebuilds
    // its entries (the tree's margin is 0.1); with room most moves keep them, and a jump far away
    // gets no wider an entry than a step's room.
    for (bool ahead : {false, true}) {
        SCOPED_TRACE(ahead ? "with room ahead" : "without");
        Field field(b2_staticBody);
        b2BroadPhase& tree = BroadPhaseOf(field.world);
        b2Vec2 at = field.mover->GetPosition();
        int rebuilt = 0;
        constexpr int kMoves = 40;
        for (int i = 0; i < kMoves; ++i) {
            std::vector<b2AABB> before;
            for (const b2FixtureProxy* entry : EntriesOf(field.world, *field.mover))
                before.push_back(tree.GetFatAABB(entry->proxyId));
            at += b2Vec2(0.12f, 0.0f);
            PhysicsWorld::Teleport(*field.mover, at, 0.0f, ahead);
            const auto entries = EntriesOf(field.world, *field.mover);
            bool any = false;
            for (std::size_t k = 0; k < entries.size(); ++k) {
                const b2AABB now = tree.GetFatAABB(entries[k]->proxyId);
                any = any ||
                      !(now.lowerBound == before[k].lowerBound && now.upperBound == before[k].upperBound);
            }
            rebuilt += any ? 1 : 0;
            field.world.Step(0.02f, 8, 3);
        }
        if (ahead)
            EXPECT_LE(rebuilt, kMoves / 3);
        else
            EXPECT_EQ(rebuilt, kMoves);

        PhysicsWorld::Teleport(*field.mover, at + b2Vec2(50.0f, -1.0f), 0.0f, ahead);
        for (const b2FixtureProxy* entry : EntriesOf(field.world, *field.mover)) {
            const b2AABB fat = tree.GetFatAABB(entry->proxyId);
            const float room = b2_aabbExtension + (ahead ? 4.0f * PhysicsWorld::kMaxRoomAhead : 0.0f);
            EXPECT_LE(fat.upperBound.x - entry->aabb.upperBound.x, room * 1.0001f);
            EXPECT_LE(entry->aabb.lowerBound.y - fat.lowerBound.y, room * 1.0001f);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, TeleportAheadTest, testing::ValuesIn(kTeleportCases), CaseName);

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

TEST_F(PhysicsWorldTest, ABodyMovedByCodeWithRoomAheadKeepsItsTreeEntryAndMeetsWhatItMeetsInTheSameStep) {
    // A runner moved by code 0.12 units a step past three triggers: with room ahead its tree entry
    // is rebuilt at most one step in three instead of every step, and each trigger is entered and
    // left at the same step as without.
    auto run = [](bool ahead, int& rebuilt) {
        Calls().clear();
        PhysicsWorld* world = PhysicsWorld::Current();
        world->SetRoomAhead(ahead);
        Rigidbody2D* runner = BoxBody("runner", 0.0f, 0.0f, 0.5f);
        runner->SetGravityScale(0.0f);
        runner->gameObject().AddComponent<Recorder>();
        std::vector<GameObject*> made{&runner->gameObject()};
        for (float x : {1.5f, 2.3f, 4.0f}) {
            made.push_back(Box("mark" + std::to_string(static_cast<int>(x * 10.0f)), x, 0.1f, 0.3f, 0.3f));
            made.back()->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
        }
        Steps(1);
        const b2BroadPhase& tree = world->box2dWorld().GetContactManager().m_broadPhase;
        const b2Fixture* fixture = world->BodyOf(*runner)->GetFixtureList();
        auto entry = [&] {
            struct Find {
                const b2BroadPhase& tree;
                const b2Fixture* fixture;
                int32 id = -1;
                bool QueryCallback(int32 proxy) {
                    if (static_cast<const b2FixtureProxy*>(tree.GetUserData(proxy))->fixture != fixture)
                        return true;
                    id = proxy;
                    return false;
                }
            } find{tree, fixture};
            tree.Query(&find, fixture->GetAABB(0));
            return tree.GetFatAABB(find.id);
        };
        std::vector<std::string> seen;
        rebuilt = 0;
        for (int i = 1; i <= 45; ++i) {
            const b2AABB before = entry();
            runner->transform().SetPosition({0.12f * static_cast<float>(i), 0.0f, 0.0f});
            const std::size_t calls = Calls().size();
            Steps(1);
            const b2AABB after = entry();
            EXPECT_TRUE(after.Contains(fixture->GetAABB(0))) << "step " << i;
            rebuilt += before.lowerBound == after.lowerBound && before.upperBound == after.upperBound ? 0 : 1;
            for (std::size_t k = calls; k < Calls().size(); ++k)
                if (Calls()[k].rfind("runner.", 0) == 0 && Calls()[k].find("Stay") == std::string::npos)
                    seen.push_back(std::to_string(i) + " " + Calls()[k]);
        }
        for (GameObject* go : made)
            Object::DestroyImmediate(go);
        return seen;
    };
    int without = 0, with = 0;
    const std::vector<std::string> plain = run(false, without);
    const std::vector<std::string> ahead = run(true, with);
    EXPECT_EQ(plain.size(), 6u); // three enters, three exits
    EXPECT_EQ(plain, ahead);
    EXPECT_EQ(without, 45);
    EXPECT_LE(with, 15);
}

} // namespace
