#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {
namespace {

PhysicsWorld* g_current = nullptr;
/// The last query version handed out by any world (PhysicsWorld::queryVersion).
std::uint64_t g_lastQueryVersion = 0;

/// Transforms from a collider up to its body that a collider slot holds without allocating.
constexpr std::size_t kChainRoom = 8;

// The smallest half extent or radius handed to Box2D: a shape scaled down to nothing (a bubble
// that grows from scale 0) stays a valid, tiny shape instead of a degenerate one.
constexpr float kMinExtent = 0.001f;
constexpr float kFriction = 0.4f;
using Clock = std::chrono::steady_clock;

Collider2D* ColliderOf(const b2Fixture* fixture) {
    // Box2D 2.4 offers the user data only through non-const calls.
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

b2BodyType ToBox2D(RigidbodyType2D type) {
    switch (type) {
    case RigidbodyType2D::Kinematic:
        return b2_kinematicBody;
    case RigidbodyType2D::Static:
        return b2_staticBody;
    case RigidbodyType2D::Dynamic:
        break;
    }
    return b2_dynamicBody;
}

float Extent(float value) {
    return std::isfinite(value) ? std::max(std::fabs(value), kMinExtent) : kMinExtent;
}

float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

/// The transform's world pose in Box2D's terms. False, with an error naming the object, when it is
/// not finite (a body there would poison the world); the pose then reads as the origin.
bool PoseOf(const Transform& t, b2Vec2& position, float& angle) {
    const Vector3 p = t.position();
    angle = t.rotationZ() * Mathf::Deg2Rad;
    position.Set(p.x, p.y);
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(angle))
        return true;
    Log::Error("physics: '" + t.gameObject().name() +
               "' has a position or rotation that is not a finite number; its body stays where it was");
    position.SetZero();
    angle = 0.0f;
    return false;
}

// Box2D 2.4 keeps a body's pose, its fixtures' broad-phase entries and the world's "look for new
// contacts" flag to itself; b2Body::SetTransform is its only way to move a body (see Teleport).
// An explicit instantiation may name private members, which is how the pointers to the few
// members Teleport writes are taken: instantiating Reach stores one in Member<Tag>.
template <typename Tag> struct Member { static inline typename Tag::Type pointer = nullptr; };
template <typename Tag, typename Tag::Type M> struct Reach {
    static inline const bool stored = (Member<Tag>::pointer = M, true);
};
struct BodyPose {
    using Type = b2Transform b2Body::*;
};
struct BodySweep {
    using Type = b2Sweep b2Body::*;
};
struct FixtureEntries {
    using Type = b2FixtureProxy* b2Fixture::*;
};
struct FixtureEntryCount {
    using Type = int32 b2Fixture::*;
};
struct WorldNewContacts {
    using Type = bool b2World::*;
};
template struct Reach<BodyPose, &b2Body::m_xf>;
template struct Reach<BodySweep, &b2Body::m_sweep>;
template struct Reach<FixtureEntries, &b2Fixture::m_proxies>;
template struct Reach<FixtureEntryCount, &b2Fixture::m_proxyCount>;
template struct Reach<WorldNewContacts, &b2World::m_newContacts>;

/// The displacement Teleport hands the tree for a move (see PhysicsWorld::kMaxRoomAhead).
b2Vec2 RoomAhead(const b2Vec2& move) {
    constexpr float m = PhysicsWorld::kMaxRoomAhead;
    return {std::clamp(move.x, -m, m), std::clamp(move.y, -m, m)};
}

/// Whether b2DynamicTree::MoveProxy, given a shape's box and a displacement, leaves the entry as it
/// is: the box is inside the entry's, and the entry's is inside the box the tree would make now
/// (the shape's box, a margin, the room ahead) widened by 4 margins. The same test, made here to
/// spare the call for the entries it keeps.
bool TreeKeeps(const b2AABB& entry, const b2AABB& box, const b2Vec2& displacement) {
    if (!entry.Contains(box))
        return false;
    const b2Vec2 r(b2_aabbExtension, b2_aabbExtension);
    b2AABB fat;
    fat.lowerBound = box.lowerBound - r;
    fat.upperBound = box.upperBound + r;
    const b2Vec2 d = b2_aabbMultiplier * displacement;
    (d.x < 0.0f ? fat.lowerBound.x : fat.upperBound.x) += d.x;
    (d.y < 0.0f ? fat.lowerBound.y : fat.upperBound.y) += d.y;
    b2AABB huge;
    huge.lowerBound = fat.lowerBound - 4.0f * r;
    huge.upperBound = fat.upperBound + 4.0f * r;
    return huge.Contains(entry);
}

} // namespace

PhysicsWorld::PhysicsWorld(const PhysicsWorldSettings& settings)
    : _filter(*this), _world(b2Vec2(settings.gravity.x, settings.gravity.y)),
      _velocityIterations(std::max(1, settings.velocityIterations)),
      _positionIterations(std::max(1, settings.positionIterations)), _roomAhead(settings.roomAhead) {
    _collides.fill(0xFFFFFFFFu);
    _world.SetContactListener(&_dispatcher);
    _world.SetContactFilter(&_filter);
    constexpr std::size_t kColliderSlots = 512;
    _bodies.reserve(64);
    _colliders.reserve(kColliderSlots);
    _watch.reserve(kColliderSlots);
    _freeColliders.reserve(kColliderSlots);
    _spareChains.resize(kColliderSlots);
    for (auto& chain : _spareChains)
        chain.reserve(kChainRoom);
    _scratchSlots.reserve(16);
    _pendingSlots.reserve(kColliderSlots);
    _changedSlots.reserve(kColliderSlots);
    Transform::ReserveTaggedChanges(kColliderSlots);
    QueriesChanged();
}

void PhysicsWorld::QueriesChanged() { _queryVersion = ++g_lastQueryVersion; }

PhysicsWorld::~PhysicsWorld() {
    DetachAll();
    if (g_current == this)
        g_current = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

void PhysicsWorld::SetCurrent(PhysicsWorld* world) { g_current = world; }

void PhysicsWorld::DetachAll() {
    for (ColliderSlot& s : _colliders) {
        if (s.collider == nullptr)
            continue;
        s.collider->_slot = -1;
        s.collider->transform().SetChangeTag(-1);
    }
    for (BodySlot& s : _bodies) {
        if (s.rigidbody == nullptr)
            continue;
        const b2Vec2 v = s.body->GetLinearVelocity();
        s.rigidbody->_velocity = {v.x, v.y};
        s.rigidbody->_angularVelocity = s.body->GetAngularVelocity() * Mathf::Rad2Deg;
        s.rigidbody->_slot = -1;
    }
    // Nobody is told about contacts that end because everything goes.
    _world.SetContactListener(nullptr);
    for (b2Body* body = _world.GetBodyList(); body != nullptr;) {
        b2Body* next = body->GetNext();
        _world.DestroyBody(body);
        body = next;
    }
    _world.SetContactListener(&_dispatcher);
    QueriesChanged();
    _colliders.clear();
    _watch.clear();
    _pendingSlots.clear();
    _changedSlots.clear();
    _bodies.clear();
    _freeColliders.clear();
    _freeBodies.clear();
    _dispatcher.Clear();
}

// ---- The step ----

void PhysicsWorld::Step(float seconds) {
    const Clock::time_point start = _profiling ? Clock::now() : Clock::time_point{};
    SyncBodiesIn();
    SyncCollidersIn();
    const Clock::time_point beforeStep = _profiling ? Clock::now() : Clock::time_point{};
    _world.Step(seconds, _velocityIterations, _positionIterations);
    QueriesChanged();
    const Clock::time_point afterStep = _profiling ? Clock::now() : Clock::time_point{};
    SyncBodiesOut();
    _dispatcher.QueueStays();
    _dispatcher.Dispatch();
    if (_profiling) {
        const Clock::time_point end = Clock::now();
        ++_profile.steps;
        _profile.worldStepSeconds += std::chrono::duration<double>(afterStep - beforeStep).count();
        _profile.fixedStepSeconds += std::chrono::duration<double>(end - start).count();
    }
}

void PhysicsWorld::MovePoseOf(b2Body* body, b2Vec2 position, float angle) {
    // Moved by code, a tween or a moving parent, mostly a little every step: with room ahead its
    // tree entries are not rebuilt at every step.
    Teleport(*body, position, angle, _roomAhead);
    QueriesChanged();
    WakeAround(body);
}

void PhysicsWorld::WakeAround(b2Body* body) {
    if (body->GetType() != b2_staticBody) {
        body->SetAwake(true);
        return;
    }
    // Box2D does not wake what rests on a static body that moves away.
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
        edge->other->SetAwake(true);
}

void PhysicsWorld::Teleport(b2Body& body, b2Vec2 position, float angle, bool ahead) {
    // What b2Body::SetTransform does, with less work: the same pose, sweep and boxes (bit for bit),
    // but each shape's box is computed once instead of twice, and the tree is called only for the
    // entries it rebuilds (a shape that left its entry's box, or whose entry is much wider than it
    // needs), not for the many it keeps. Without room ahead the tree, and so the order of contacts
    // and of query answers, stays as SetTransform would leave it.
    b2Transform& xf = body.*Member<BodyPose>::pointer;
    b2Sweep& sweep = body.*Member<BodySweep>::pointer;
    // SetTransform's boxes allow nothing for motion (its two transforms are the same one).
    const b2Vec2 displacement = ahead ? RoomAhead(position - xf.p) : b2Vec2(0.0f, 0.0f);
    xf.q.Set(angle);
    xf.p = position;
    sweep.c = b2Mul(xf, sweep.localCenter);
    sweep.a = angle;
    sweep.c0 = sweep.c;
    sweep.a0 = angle;

    b2World& world = *body.GetWorld();
    b2BroadPhase& broadPhase = const_cast<b2ContactManager&>(world.GetContactManager()).m_broadPhase;
    for (b2Fixture* f = body.GetFixtureList(); f != nullptr; f = f->GetNext()) {
        b2FixtureProxy* const entries = f->*Member<FixtureEntries>::pointer;
        const int32 count = f->*Member<FixtureEntryCount>::pointer;
        for (int32 i = 0; i < count; ++i) {
            f->GetShape()->ComputeAABB(&entries[i].aabb, xf, entries[i].childIndex);
            if (!TreeKeeps(broadPhase.GetFatAABB(entries[i].proxyId), entries[i].aabb, displacement))
                broadPhase.MoveProxy(entries[i].proxyId, entries[i].aabb, displacement);
        }
    }
    world.*Member<WorldNewContacts>::pointer = true; // pairs are looked for at the start of the step
}

void PhysicsWorld::SyncBodiesIn() {
    // A transform moved by code, a tween or a moving parent moves its body; the velocity stays.
    for (BodySlot& s : _bodies) {
        if (s.rigidbody == nullptr)
            continue;
        const std::uint32_t change = s.transform->changeCount();
        if (change == s.seenChange)
            continue;
        s.seenChange = change;
        b2Vec2 p;
        float angle;
        if (!PoseOf(*s.transform, p, angle) || (p == s.syncedPosition && angle == s.syncedAngle))
            continue;
        s.syncedPosition = p;
        s.syncedAngle = angle;
        MovePoseOf(s.body, p, angle);
    }
}

void PhysicsWorld::SyncCollidersIn() {
    // Only colliders whose transforms changed since the last step (listed by the transforms
    // themselves) and those with something pending can need work; they are synced in slot order,
    // as a walk over every slot would meet them.
    _changedSlots.clear();
    for (const Transform* t : Transform::taggedChanges())
        for (int i = t->changeTag(); i >= 0; i = _watch[static_cast<std::size_t>(i)].nextOnTransform)
            _changedSlots.push_back(i);
    Transform::ClearTaggedChanges();
    _changedSlots.insert(_changedSlots.end(), _pendingSlots.begin(), _pendingSlots.end());
    _pendingSlots.clear();
    std::sort(_changedSlots.begin(), _changedSlots.end());
    _changedSlots.erase(std::unique(_changedSlots.begin(), _changedSlots.end()), _changedSlots.end());
    for (int i : _changedSlots) {
        Watch& w = _watch[static_cast<std::size_t>(i)];
        if (w.transform == nullptr || (w.transform->changeCount() == w.seenChange && !w.pending))
            continue;
        Sync(_colliders[static_cast<std::size_t>(i)], w); // adds no slot, so the arrays stay where they are
    }
}

void PhysicsWorld::Tag(int index) {
    // The transform's tag is the first of its slots; the others follow in a chain.
    Watch& w = _watch[static_cast<std::size_t>(index)];
    w.nextOnTransform = w.transform->changeTag();
    w.transform->SetChangeTag(index);
}

void PhysicsWorld::Untag(int index) {
    Watch& w = _watch[static_cast<std::size_t>(index)];
    int* link = nullptr; // where the chain names this slot
    for (int i = w.transform->changeTag(); i >= 0 && i != index;
         i = _watch[static_cast<std::size_t>(i)].nextOnTransform)
        link = &_watch[static_cast<std::size_t>(i)].nextOnTransform;
    if (link != nullptr)
        *link = w.nextOnTransform;
    else
        w.transform->SetChangeTag(w.nextOnTransform); // -1 takes it off the list of changes
    w.nextOnTransform = -1;
}

void PhysicsWorld::Sync(ColliderSlot& s, Watch& w) {
    const std::uint32_t moved = s.transform->changeCount() - w.seenChange;
    if (s.fixture == nullptr || s.newFixture) {
        Detach(s);
        Attach(s);
        Remember(s, w);
        return;
    }
    bool reshape = s.shapeDirty;
    if (moved != 0) {
        // No parent changed anywhere since the chain was read: it still holds.
        if (Transform::parentChanges() != s.seenParentChanges && !ChainIntact(s)) {
            ReattachIfMoved(s); // new parents: maybe another body
            reshape = true;
        }
        if (s.bodySlot >= 0) {
            // Moved by the same count as its body: only the body moved (by physics, code or a
            // parent), and the shape holds unless the body's scale changed. Otherwise something
            // between the body and the collider moved.
            const std::uint32_t bodyMoved = s.chain.back()->changeCount() - s.seenBodyChange;
            reshape = reshape || bodyMoved != moved || !(s.chain.back()->lossyScale() == s.seenScale);
        } else {
            b2Vec2 p;
            float angle;
            if (PoseOf(*s.transform, p, angle) && (p != s.body->GetPosition() || angle != s.body->GetAngle()))
                MovePoseOf(s.body, p, angle);
            reshape = reshape || !(s.transform->lossyScale() == s.seenScale);
        }
    }
    if (reshape && s.fixture != nullptr) {
        const ShapeParams shape = ComputeShape(s);
        if (!(shape == s.shape))
            ReshapeInPlace(s, shape);
    }
    s.shapeDirty = false;
    Remember(s, w);
}

void PhysicsWorld::Remember(ColliderSlot& s, Watch& w) {
    w.seenChange = s.transform->changeCount();
    w.pending = s.fixture == nullptr || s.shapeDirty || s.newFixture;
    if (w.pending)
        _pendingSlots.push_back(static_cast<int>(&w - _watch.data()));
    if (!s.chain.empty())
        s.seenBodyChange = s.chain.back()->changeCount();
    s.seenParentChanges = Transform::parentChanges();
}

void PhysicsWorld::SyncBodiesOut() {
    for (BodySlot& s : _bodies) {
        if (s.rigidbody == nullptr || s.body->GetType() == b2_staticBody || !s.body->IsAwake())
            continue;
        const b2Vec2 p = s.body->GetPosition();
        const float angle = s.body->GetAngle();
        if (p == s.syncedPosition && angle == s.syncedAngle)
            continue;
        Transform& t = s.rigidbody->transform();
        t.SetPosition(Vector3{p.x, p.y, t.position().z});
        if (angle != s.syncedAngle)
            t.SetRotationZ(angle * Mathf::Rad2Deg);
        s.syncedPosition = p;
        s.syncedAngle = angle;
        s.seenChange = t.changeCount();
    }
}

// ---- Bodies ----

void PhysicsWorld::AddBody(Rigidbody2D& rb) {
    if (rb._slot >= 0)
        return;
    int index;
    if (!_freeBodies.empty()) {
        index = _freeBodies.back();
        _freeBodies.pop_back();
    } else {
        index = static_cast<int>(_bodies.size());
        _bodies.emplace_back();
    }
    BodySlot& s = _bodies[static_cast<std::size_t>(index)];
    s.rigidbody = &rb;
    s.transform = &rb.transform();

    b2BodyDef def;
    def.type = ToBox2D(rb._bodyType);
    PoseOf(*s.transform, def.position, def.angle);
    def.linearVelocity.Set(rb._velocity.x, rb._velocity.y);
    def.angularVelocity = rb._angularVelocity * Mathf::Deg2Rad;
    def.fixedRotation = rb._freezeRotation;
    def.gravityScale = rb._gravityScale;
    def.enabled = rb._simulated;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(&rb);
    s.body = _world.CreateBody(&def);
    s.syncedPosition = def.position;
    s.syncedAngle = def.angle;
    s.seenChange = s.transform->changeCount();
    rb._slot = index;
    ApplyMass(s);

    // Colliders already in the world below it now belong to it (unless a closer body holds them).
    for (Collider2D* c : rb.gameObject().GetComponentsInChildren<Collider2D>()) {
        if (c->_slot < 0)
            continue;
        ReattachIfMoved(_colliders[static_cast<std::size_t>(c->_slot)]);
        Remember(_colliders[static_cast<std::size_t>(c->_slot)], _watch[static_cast<std::size_t>(c->_slot)]);
    }
}

void PhysicsWorld::RemoveBody(Rigidbody2D& rb) {
    const int index = rb._slot;
    if (index < 0)
        return;
    BodySlot& s = _bodies[static_cast<std::size_t>(index)];
    const b2Vec2 v = s.body->GetLinearVelocity();
    rb._velocity = {v.x, v.y};
    rb._angularVelocity = s.body->GetAngularVelocity() * Mathf::Rad2Deg;

    _scratchSlots.clear();
    for (std::size_t i = 0; i < _colliders.size(); ++i)
        if (_colliders[i].collider != nullptr && _colliders[i].bodySlot == index)
            _scratchSlots.push_back(static_cast<int>(i));
    for (int i : _scratchSlots)
        Detach(_colliders[static_cast<std::size_t>(i)]);
    _world.DestroyBody(s.body);
    s = BodySlot{};
    _freeBodies.push_back(index);
    rb._slot = -1;

    // Its colliders fall back to the next body up, or to static bodies of their own. Those that are
    // going away with it (deactivated or destroyed together) wait for their own OnDisable.
    for (int i : _scratchSlots) {
        ColliderSlot& c = _colliders[static_cast<std::size_t>(i)];
        if (c.collider->isActiveAndEnabled() && !c.collider->isDestroying())
            Attach(c);
        Remember(c, _watch[static_cast<std::size_t>(i)]);
    }
}

b2Body* PhysicsWorld::BodyOf(const Rigidbody2D& rb) const {
    return rb._slot >= 0 ? _bodies[static_cast<std::size_t>(rb._slot)].body : nullptr;
}

void PhysicsWorld::ApplyBodySettings(Rigidbody2D& rb) {
    if (rb._slot < 0)
        return;
    BodySlot& s = _bodies[static_cast<std::size_t>(rb._slot)];
    b2Body* body = s.body;
    body->SetType(ToBox2D(rb._bodyType)); // a change ends the body's contacts
    body->SetGravityScale(rb._gravityScale);
    body->SetFixedRotation(rb._freezeRotation);
    body->SetEnabled(rb._simulated);
    ApplyMass(s);
    QueriesChanged(); // enabling makes or drops the fixtures' tree entries; a static body is synced
    if (body->GetType() != b2_staticBody)
        body->SetAwake(true);
}

void PhysicsWorld::ApplyMass(BodySlot& s) {
    // The mass is the component's, whatever the colliders' areas: take Box2D's centre and inertia
    // for the solid shapes (density 1) and scale them to that mass.
    if (s.body->GetType() != b2_dynamicBody)
        return;
    s.body->ResetMassData();
    b2MassData data;
    s.body->GetMassData(&data);
    const float mass = s.rigidbody->_mass;
    if (data.mass > 0.0f)
        data.I *= mass / data.mass;
    data.mass = mass;
    s.body->SetMassData(&data);
}

// ---- Colliders ----

void PhysicsWorld::AddCollider(Collider2D& collider) {
    if (collider._slot >= 0)
        return;
    int index;
    if (!_freeColliders.empty()) {
        index = _freeColliders.back();
        _freeColliders.pop_back();
    } else {
        index = static_cast<int>(_colliders.size());
        _colliders.emplace_back();
        _watch.emplace_back();
        // Room for a deep chain, so that a collider that takes this slot later allocates nothing.
        if (!_spareChains.empty()) {
            _colliders.back().chain = std::move(_spareChains.back());
            _spareChains.pop_back();
        } else {
            _colliders.back().chain.reserve(kChainRoom);
        }
    }
    ColliderSlot& s = _colliders[static_cast<std::size_t>(index)];
    s.collider = &collider;
    s.transform = &collider.transform();
    collider._slot = index;
    Attach(s);
    Watch& w = _watch[static_cast<std::size_t>(index)];
    w.transform = &collider.transform();
    Tag(index);
    Remember(s, w);
}

void PhysicsWorld::RemoveCollider(Collider2D& collider) {
    const int index = collider._slot;
    if (index < 0)
        return;
    ColliderSlot& s = _colliders[static_cast<std::size_t>(index)];
    Detach(s); // its touching contacts end here: the exits are queued
    Untag(index);
    s.collider = nullptr;
    s.transform = nullptr;
    s.chain.clear(); // keeps its storage for the next collider in this slot
    s.shapeDirty = s.newFixture = false;
    _watch[static_cast<std::size_t>(index)] = Watch{};
    _freeColliders.push_back(index);
    collider._slot = -1;
}

void PhysicsWorld::MarkShapeDirty(Collider2D& collider, bool newFixture) {
    if (collider._slot < 0)
        return;
    ColliderSlot& s = _colliders[static_cast<std::size_t>(collider._slot)];
    s.shapeDirty = true;
    s.newFixture = s.newFixture || newFixture;
    Watch& w = _watch[static_cast<std::size_t>(collider._slot)];
    if (!w.pending)
        _pendingSlots.push_back(collider._slot);
    w.pending = true;
}

Rigidbody2D* PhysicsWorld::AttachedBody(const Collider2D& collider) const {
    if (collider._slot < 0)
        return nullptr;
    const int body = _colliders[static_cast<std::size_t>(collider._slot)].bodySlot;
    return body >= 0 ? _bodies[static_cast<std::size_t>(body)].rigidbody : nullptr;
}

b2Fixture* PhysicsWorld::FixtureOf(const Collider2D& collider) const {
    return collider._slot >= 0 ? _colliders[static_cast<std::size_t>(collider._slot)].fixture : nullptr;
}

int PhysicsWorld::FindBodyFor(ColliderSlot& s) {
    s.chain.clear();
    for (const Transform* t = s.transform; t != nullptr; t = t->parent()) {
        s.chain.push_back(t);
        const Rigidbody2D* rb = t->gameObject().GetComponent<Rigidbody2D>();
        if (rb != nullptr && rb->_slot >= 0)
            return rb->_slot;
    }
    return -1;
}

bool PhysicsWorld::ChainIntact(const ColliderSlot& s) const {
    const Transform* t = s.transform;
    for (std::size_t i = 0; i < s.chain.size(); ++i) {
        if (t != s.chain[i])
            return false;
        if (i + 1 < s.chain.size())
            t = t->parent();
    }
    // A chain that ends at a body ends there; one that ended at a root must still end there.
    return s.bodySlot >= 0 || (t != nullptr && t->parent() == nullptr);
}

void PhysicsWorld::Attach(ColliderSlot& s) {
    s.bodySlot = FindBodyFor(s);
    if (s.bodySlot >= 0) {
        s.body = _bodies[static_cast<std::size_t>(s.bodySlot)].body;
    } else {
        b2BodyDef def;
        def.type = b2_staticBody;
        PoseOf(*s.transform, def.position, def.angle);
        s.body = _world.CreateBody(&def);
    }
    s.shape = ComputeShape(s);

    b2PolygonShape box;
    b2CircleShape circle;
    b2FixtureDef def;
    if (s.collider->Describe().kind == Collider2D::ShapeKind::Circle) {
        circle.m_p.Set(s.shape.cx, s.shape.cy);
        circle.m_radius = s.shape.radius;
        def.shape = &circle;
    } else {
        box.SetAsBox(s.shape.hx, s.shape.hy, b2Vec2(s.shape.cx, s.shape.cy), s.shape.angle);
        def.shape = &box;
    }
    def.isSensor = s.collider->_isTrigger;
    def.density = def.isSensor ? 0.0f : 1.0f; // triggers do not move the centre of mass
    def.friction = kFriction;
    def.userData.pointer = reinterpret_cast<std::uintptr_t>(s.collider);
    s.fixture = s.body->CreateFixture(&def);
    QueriesChanged();
    if (s.bodySlot >= 0)
        ApplyMass(_bodies[static_cast<std::size_t>(s.bodySlot)]);
    s.shapeDirty = s.newFixture = false;
}

void PhysicsWorld::Detach(ColliderSlot& s) {
    if (s.fixture != nullptr) {
        s.body->DestroyFixture(s.fixture); // ends its contacts
        s.fixture = nullptr;
        QueriesChanged();
    }
    if (s.bodySlot < 0) {
        if (s.body != nullptr)
            _world.DestroyBody(s.body);
    } else {
        ApplyMass(_bodies[static_cast<std::size_t>(s.bodySlot)]);
    }
    s.body = nullptr;
    s.bodySlot = -1;
}

void PhysicsWorld::ReattachIfMoved(ColliderSlot& s) {
    const int before = s.bodySlot;
    const int now = FindBodyFor(s); // refreshes the chain
    if (now == before && s.fixture != nullptr)
        return; // new parents, same body: the shape follows from the new chain
    Detach(s);
    Attach(s);
}

PhysicsWorld::Affine PhysicsWorld::LocalOf(const Transform& t) {
    const float r = t.localRotationZ() * Mathf::Deg2Rad;
    const float cs = r == 0.0f ? 1.0f : std::cos(r);
    const float sn = r == 0.0f ? 0.0f : std::sin(r);
    const Vector3 s = t.localScale();
    const Vector3 p = t.localPosition();
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

PhysicsWorld::Affine PhysicsWorld::Mul(const Affine& p, const Affine& l) {
    return {p.a * l.a + p.c * l.b, p.b * l.a + p.d * l.b,          p.a * l.c + p.c * l.d,
            p.b * l.c + p.d * l.d, p.a * l.tx + p.c * l.ty + p.tx, p.b * l.tx + p.d * l.ty + p.ty};
}

PhysicsWorld::ShapeParams PhysicsWorld::ComputeShape(ColliderSlot& s) const {
    // The map from the collider's own space to its body's frame (which has no scale): the body
    // transform's world scale, then the local poses down to the collider. Computed from local
    // values only, so it is exactly the same from step to step while nothing changes.
    const Transform& bodyTransform = s.bodySlot >= 0 ? *s.chain.back() : *s.transform;
    const Vector3 scale = bodyTransform.lossyScale();
    s.seenScale = scale;
    Affine m{scale.x, 0.0f, 0.0f, scale.y, 0.0f, 0.0f};
    if (s.bodySlot >= 0)
        for (std::size_t i = s.chain.size() - 1; i-- > 0;)
            m = Mul(m, LocalOf(*s.chain[i]));

    const Collider2D::ShapeDesc desc = s.collider->Describe();
    const Vector2 o = s.collider->_offset;
    ShapeParams shape;
    shape.cx = Finite(m.a * o.x + m.c * o.y + m.tx);
    shape.cy = Finite(m.b * o.x + m.d * o.y + m.ty);
    const float sx = std::hypot(m.a, m.b);
    const float sy = std::hypot(m.c, m.d);
    if (desc.kind == Collider2D::ShapeKind::Circle) {
        shape.radius = Extent(desc.radius * std::max(sx, sy));
    } else {
        shape.hx = Extent(0.5f * desc.size.x * sx);
        shape.hy = Extent(0.5f * desc.size.y * sy);
        shape.angle = sx > 0.0f ? Finite(std::atan2(m.b, m.a)) : 0.0f;
    }
    return shape;
}

void PhysicsWorld::ReshapeInPlace(ColliderSlot& s, const ShapeParams& shape) {
    // Changing the shape inside its fixture keeps the fixture's contacts, so a resize does not
    // produce an exit and a new enter for what it still touches.
    s.shape = shape;
    b2Shape* base = s.fixture->GetShape();
    if (base->GetType() == b2Shape::e_circle) {
        auto* circle = static_cast<b2CircleShape*>(base);
        circle->m_p.Set(shape.cx, shape.cy);
        circle->m_radius = shape.radius;
    } else {
        static_cast<b2PolygonShape*>(base)->SetAsBox(shape.hx, shape.hy, b2Vec2(shape.cx, shape.cy),
                                                     shape.angle);
    }
    if (s.bodySlot >= 0)
        ApplyMass(_bodies[static_cast<std::size_t>(s.bodySlot)]);
    // Setting the pose again refreshes the fixtures' broad-phase boxes.
    s.body->SetTransform(s.body->GetPosition(), s.body->GetAngle());
    QueriesChanged();
    WakeAround(s.body);
}

// ---- Settings and queries ----

bool PhysicsWorld::LayerFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
    return _world.LayersCollide(ColliderOf(a)->gameObject().layer(), ColliderOf(b)->gameObject().layer());
}

Vector2 PhysicsWorld::gravity() const {
    const b2Vec2 g = _world.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
    _world.SetGravity(b2Vec2(gravity.x, gravity.y));
    for (BodySlot& s : _bodies) // sleeping bodies would not notice
        if (s.rigidbody != nullptr && s.body->GetType() == b2_dynamicBody)
            s.body->SetAwake(true);
}

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    a &= 31;
    b &= 31;
    if (LayersCollide(a, b) == collide)
        return;
    if (collide) {
        _collides[a] |= 1u << b;
        _collides[b] |= 1u << a;
    } else {
        _collides[a] &= ~(1u << b);
        _collides[b] &= ~(1u << a);
    }
    // Box2D asks the filter only when shapes start to overlap: refilter those on the two layers.
    for (ColliderSlot& s : _colliders) {
        if (s.collider == nullptr || s.fixture == nullptr)
            continue;
        const int layer = s.collider->gameObject().layer();
        if (layer == a || layer == b)
            s.fixture->Refilter();
    }
}

void PhysicsWorld::LayerChanged(GameObject& object) {
    QueriesChanged(); // the layer a query's mask is tested against
    for (const auto& component : object.components()) {
        const auto* collider = dynamic_cast<const Collider2D*>(component.get());
        if (collider == nullptr)
            continue;
        if (b2Fixture* fixture = FixtureOf(*collider))
            fixture->Refilter();
    }
}

std::optional<RaycastHit2D> PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance,
                                                  std::uint32_t layerMask) const {
    const float length = direction.magnitude();
    if (!(length > 1e-6f) || !(distance >= 0.0f) || !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return std::nullopt;
    const Vector2 dir = direction / length;
    // Box2D needs a ray of some length; a shorter one only tests the start point.
    const float reach = distance > 1e-6f ? std::min(distance, kMaxRayDistance) : 0.0f;
    const b2Vec2 p1(origin.x, origin.y);
    const bool hitTriggers = queriesHitTriggers;
    auto accepts = [&](const b2Fixture* f) {
        return ((layerMask >> (ColliderOf(f)->gameObject().layer() & 31)) & 1u) != 0 &&
               (hitTriggers || !f->IsSensor());
    };

    if (queriesStartInColliders) {
        struct Inside final : b2QueryCallback {
            const b2Vec2& point;
            decltype(accepts)& ok;
            const b2Fixture* found = nullptr;
            Inside(const b2Vec2& p, decltype(accepts)& a) : point(p), ok(a) {}
            bool ReportFixture(b2Fixture* f) override {
                if (ok(f) && f->TestPoint(point)) {
                    found = f;
                    return false;
                }
                return true;
            }
        } inside(p1, accepts);
        b2AABB box;
        box.lowerBound = p1 - b2Vec2(b2_linearSlop, b2_linearSlop);
        box.upperBound = p1 + b2Vec2(b2_linearSlop, b2_linearSlop);
        _world.QueryAABB(&inside, box);
        if (inside.found != nullptr)
            return RaycastHit2D{ColliderOf(inside.found), origin, -dir, 0.0f, 0.0f};
    }
    if (reach <= 0.0f)
        return std::nullopt;

    struct Closest final : b2RayCastCallback {
        decltype(accepts)& ok;
        const b2Fixture* fixture = nullptr;
        b2Vec2 point{0.0f, 0.0f};
        b2Vec2 normal{0.0f, 0.0f};
        float fraction = 1.0f;
        explicit Closest(decltype(accepts)& a) : ok(a) {}
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
            if (!ok(f))
                return -1.0f; // not this one; go on
            fixture = f;
            point = p;
            normal = n;
            fraction = frac;
            return frac; // only nearer hits from now on
        }
    } closest(accepts);
    _world.RayCast(&closest, p1, p1 + reach * b2Vec2(dir.x, dir.y));
    if (closest.fixture == nullptr)
        return std::nullopt;
    const float travelled = closest.fraction * reach;
    return RaycastHit2D{ColliderOf(closest.fixture),
                        {closest.point.x, closest.point.y},
                        {closest.normal.x, closest.normal.y},
                        travelled,
                        std::isfinite(distance) && distance > 0.0f ? travelled / distance : closest.fraction};
}

void PhysicsWorld::SetProfiling(bool on) {
    _profiling = on;
    _profile = Physics2DProfile{};
}

} // namespace engine
