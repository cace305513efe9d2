#include "engine/physics/ContactDispatcher.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <algorithm>
#include <limits>

namespace engine {
namespace {

// How far below a one-way platform's top the other shape's lowest point may start and still count
// as coming from above. Resting shapes keep a gap of about Box2D's skin, so this only has to absorb
// solver noise; a body passing up through the platform starts far lower.
constexpr float kOneWayTolerance = 0.05f;

Collider2D* ColliderOf(const b2Fixture* fixture) {
    // Box2D 2.4 offers the user data only through non-const calls.
    return reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

Rigidbody2D* RigidbodyOf(const b2Fixture* fixture) {
    return reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(fixture->GetBody())->GetUserData().pointer);
}

Vector2 V(const b2Vec2& v) { return {v.x, v.y}; }

bool IsOneWay(const b2Fixture* fixture) {
    if (fixture->IsSensor())
        return false;
    const auto* effector = ColliderOf(fixture)->GetComponent<PlatformEffector2D>();
    return effector != nullptr && effector->useOneWay() && effector->isActiveAndEnabled();
}

/// The shape's highest (or lowest) extent along a unit axis, in world units.
float Extent(const b2Fixture* fixture, const b2Vec2& axis, bool highest) {
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        const float d = b2Dot(b2Mul(xf, circle->m_p), axis);
        return highest ? d + circle->m_radius : d - circle->m_radius;
    }
    if (shape->GetType() == b2Shape::e_polygon) {
        const auto* polygon = static_cast<const b2PolygonShape*>(shape);
        float best = highest ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
        for (int i = 0; i < polygon->m_count; ++i) {
            const float d = b2Dot(b2Mul(xf, polygon->m_vertices[i]), axis);
            best = highest ? std::max(best, d) : std::min(best, d);
        }
        return highest ? best + polygon->m_radius : best - polygon->m_radius;
    }
    const b2AABB& box = fixture->GetAABB(0);
    const float a = b2Dot(box.lowerBound, axis), b = b2Dot(box.upperBound, axis);
    return highest ? std::max(a, b) : std::min(a, b);
}

} // namespace

ContactDispatcher::ContactDispatcher() {
    _pairs.reserve(64);
    _events.reserve(128);
    _dying.reserve(16);
}

ContactDispatcher::Pair* ContactDispatcher::FindPair(const b2Contact* contact) {
    for (Pair& p : _pairs)
        if (p.contact == contact)
            return &p;
    return nullptr;
}

void ContactDispatcher::BeginContact(b2Contact* contact) {
    Pair pair;
    pair.contact = contact;
    pair.a = ColliderOf(contact->GetFixtureA());
    pair.b = ColliderOf(contact->GetFixtureB());
    pair.trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    pair.enterEvent = static_cast<int>(_events.size());

    Event event;
    event.kind = Kind::Enter;
    event.trigger = pair.trigger;
    event.a = pair.a;
    event.b = pair.b;
    Capture(contact, !pair.trigger, event);
    _events.push_back(std::move(event));
    _pairs.push_back(pair);
}

void ContactDispatcher::EndContact(b2Contact* contact) {
    auto it = std::find_if(_pairs.begin(), _pairs.end(), [&](const Pair& p) { return p.contact == contact; });
    if (it == _pairs.end())
        return;
    Event event;
    event.kind = Kind::Exit;
    event.trigger = it->trigger;
    event.enabled = it->enabled;
    event.a = it->a;
    event.b = it->b;
    Capture(contact, false, event);
    _pairs.erase(it);
    _events.push_back(std::move(event));
}

void ContactDispatcher::PreSolve(b2Contact* contact, const b2Manifold*) {
    Pair* pair = FindPair(contact);
    if (pair == nullptr)
        return;
    if (!pair->decided)
        DecideOneWay(*pair);
    if (!pair->enabled)
        contact->SetEnabled(false); // Box2D re-enables every contact before each update
    if (pair->enterEvent >= 0)
        _events[static_cast<std::size_t>(pair->enterEvent)].enabled = pair->enabled;
}

void ContactDispatcher::DecideOneWay(Pair& pair) {
    // Decided once, when the contact starts, and kept while it lasts: a body that started below
    // passes all the way through even when its feet rise above the top before it leaves.
    pair.decided = true;
    const b2Fixture* fa = pair.contact->GetFixtureA();
    const b2Fixture* fb = pair.contact->GetFixtureB();
    const b2Fixture* platform = nullptr;
    const b2Fixture* other = nullptr;
    if (IsOneWay(fa)) {
        platform = fa;
        other = fb;
    } else if (IsOneWay(fb)) {
        platform = fb;
        other = fa;
    } else {
        return;
    }
    const Vector3 up = ColliderOf(platform)->transform().up();
    const b2Vec2 axis(up.x, up.y);
    pair.enabled = Extent(other, axis, false) >= Extent(platform, axis, true) - kOneWayTolerance;
}

void ContactDispatcher::Capture(b2Contact* contact, bool withPoints, Event& event) const {
    const b2Fixture* fa = contact->GetFixtureA();
    const b2Fixture* fb = contact->GetFixtureB();
    const b2Body* ba = fa->GetBody();
    const b2Body* bb = fb->GetBody();
    event.bodyA = RigidbodyOf(fa);
    event.bodyB = RigidbodyOf(fb);
    const int count = withPoints ? contact->GetManifold()->pointCount : 0;
    if (count > 0) {
        b2WorldManifold world;
        contact->GetWorldManifold(&world);
        event.pointCount = std::min(count, 2);
        for (int i = 0; i < event.pointCount; ++i)
            event.points[i] = {V(world.points[i]), V(world.normal), world.separations[i]};
        event.relativeVelocity = V(bb->GetLinearVelocityFromWorldPoint(world.points[0]) -
                                   ba->GetLinearVelocityFromWorldPoint(world.points[0]));
        return;
    }
    event.relativeVelocity = V(bb->GetLinearVelocity() - ba->GetLinearVelocity());
}

namespace {

bool HearsStays(const GameObject& object) {
    for (const auto& c : object.components())
        if (c && c->receivesStayCallbacks())
            return true;
    return false;
}

/// Whether a component on either side (the colliders' objects or their bodies' objects) overrides
/// a stay callback: most touching pairs (feet on the ground, sensors in marks) have none, and
/// their stays would only call empty functions.
bool AnySideHearsStays(b2Contact* contact, const Collider2D& a, const Collider2D& b) {
    if (HearsStays(a.gameObject()) || HearsStays(b.gameObject()))
        return true;
    for (const b2Fixture* f : {contact->GetFixtureA(), contact->GetFixtureB()})
        if (const Rigidbody2D* body = RigidbodyOf(f); body != nullptr && HearsStays(body->gameObject()))
            return true;
    return false;
}

} // namespace

void ContactDispatcher::QueueStays() {
    for (Pair& pair : _pairs) {
        if (pair.enterEvent >= 0) {
            pair.enterEvent = -1; // began in this step: its enter event stands for this step
            continue;
        }
        // Who hears stays changes only with the objects' components.
        if (pair.hearsChecked != GameObject::componentChanges()) {
            pair.hearsChecked = GameObject::componentChanges();
            pair.hearsStays = AnySideHearsStays(pair.contact, *pair.a, *pair.b);
        }
        if (!pair.hearsStays)
            continue;
        Event event;
        event.kind = Kind::Stay;
        event.trigger = pair.trigger;
        event.enabled = pair.enabled;
        event.a = pair.a;
        event.b = pair.b;
        Capture(pair.contact, !pair.trigger, event);
        _events.push_back(std::move(event));
    }
}

void ContactDispatcher::Dispatch() {
    _dispatching = true;
    for (_cursor = 0; _cursor < _events.size(); ++_cursor)
        DeliverPending(_cursor);
    _events.clear();
    _dispatching = false;
    _cursor = 0;
}

void ContactDispatcher::Flush(const Collider2D& collider) {
    ++_depth;
    _dying.push_back(&collider);
    for (std::size_t i = _dispatching ? _cursor : 0; i < _events.size(); ++i)
        if (_events[i].a == &collider || _events[i].b == &collider)
            DeliverPending(i);
    // Its fixture is gone, so no pair should name it; make sure none outlives it.
    std::erase_if(_pairs, [&](const Pair& p) { return p.a == &collider || p.b == &collider; });
    if (--_depth == 0)
        _dying.clear();
}

void ContactDispatcher::ForgetBody(const Rigidbody2D& body) {
    for (Event& e : _events) {
        if (e.bodyA == &body)
            e.bodyA = nullptr;
        if (e.bodyB == &body)
            e.bodyB = nullptr;
    }
    if (_depth > 0)
        _dying.push_back(&body);
}

void ContactDispatcher::Clear() {
    _pairs.clear();
    _events.clear();
    _dying.clear();
    _depth = 0;
    _cursor = 0;
    _dispatching = false;
}

void ContactDispatcher::DeliverPending(std::size_t index) {
    // Each side is marked before its callbacks run, so that a nested flush does not repeat it. The
    // event is copied because callbacks may queue more events and move the queue.
    if (!_events[index].deliveredA) {
        _events[index].deliveredA = true;
        const Event event = _events[index];
        DeliverSide(event, true);
    }
    if (!_events[index].deliveredB) {
        _events[index].deliveredB = true;
        const Event event = _events[index];
        DeliverSide(event, false);
    }
}

bool ContactDispatcher::AnyDied(std::size_t since, const void* const (&needed)[4]) const {
    for (std::size_t i = since; i < _dying.size(); ++i)
        for (const void* p : needed)
            if (p != nullptr && _dying[i] == p)
                return true;
    return false;
}

void ContactDispatcher::DeliverSide(const Event& event, bool toA) {
    // Both colliders are alive here: a collider about to be freed first flushes the events naming it.
    Collider2D* self = toA ? event.a : event.b;
    Collider2D* other = toA ? event.b : event.a;
    Rigidbody2D* selfBody = toA ? event.bodyA : event.bodyB;
    Rigidbody2D* otherBody = toA ? event.bodyB : event.bodyA;
    // The body's object hears of it only while the collider is still under it.
    if (selfBody != nullptr && !self->transform().IsChildOf(selfBody->transform()))
        selfBody = nullptr;

    Collision2D collision;
    if (!event.trigger) {
        collision._collider = other;
        collision._otherCollider = self;
        collision._rigidbody = otherBody;
        collision._otherRigidbody = selfBody;
        collision._enabled = event.enabled;
        collision._contactCount = event.pointCount;
        const float flip = toA ? -1.0f : 1.0f; // stored normals point from a to b
        for (int i = 0; i < event.pointCount; ++i) {
            collision._contacts[i] = event.points[i];
            collision._contacts[i].normal = event.points[i].normal * flip;
        }
        collision._relativeVelocity = event.relativeVelocity * -flip;
    }

    const void* const needed[4] = {self, other, selfBody, otherBody};
    ++_depth;
    if (DeliverTo(self->gameObject(), event, *other, collision, needed) && selfBody != nullptr &&
        &selfBody->gameObject() != &self->gameObject())
        DeliverTo(selfBody->gameObject(), event, *other, collision, needed);
    if (--_depth == 0)
        _dying.clear();
}

bool ContactDispatcher::DeliverTo(const GameObject& object, const Event& event, Collider2D& other,
                                  const Collision2D& collision, const void* const (&needed)[4]) {
    // The component list is read live: callbacks may add components or destroy some at once.
    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c == nullptr || !c->receivesPhysicsCallbacks() || c->isDestroying() || !c->isActiveAndEnabled())
            continue;
        const std::size_t deaths = _dying.size();
        const std::size_t count = components.size();
        if (event.trigger) {
            switch (event.kind) {
            case Kind::Enter:
                c->OnTriggerEnter2D(other);
                break;
            case Kind::Stay:
                c->OnTriggerStay2D(other);
                break;
            case Kind::Exit:
                c->OnTriggerExit2D(other);
                break;
            }
        } else {
            switch (event.kind) {
            case Kind::Enter:
                c->OnCollisionEnter2D(collision);
                break;
            case Kind::Stay:
                c->OnCollisionStay2D(collision);
                break;
            case Kind::Exit:
                c->OnCollisionExit2D(collision);
                break;
            }
        }
        if (_dying.size() != deaths && AnyDied(deaths, needed))
            return false; // its flush delivered what was left
        if (components.size() != count || i >= components.size() || components[i].get() != c) {
            // Components came or went: carry on after this one, wherever it is now.
            auto it = std::find_if(components.begin(), components.end(),
                                   [c](const auto& p) { return p.get() == c; });
            if (it == components.end())
                return true;
            i = static_cast<std::size_t>(it - components.begin());
        }
    }
    return true;
}

} // namespace engine
