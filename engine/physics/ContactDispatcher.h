#pragma once

// Internal to engine/physics: includes Box2D.

#include "engine/core/Vector2.h"
#include "engine/physics/Collision2D.h"

#include <box2d/box2d.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Collider2D;
class Component;
class GameObject;
class Rigidbody2D;

/// Listens to Box2D's contacts during the world step and delivers the matching callbacks after it.
/// Box2D reports begins and ends while it steps, when nothing may change the world; they are queued
/// here with a copy of their contact data, and Dispatch delivers them in the order they happened,
/// then one stay callback for each pair that was already touching. Each queued event goes to the
/// components of both sides (the collider's object, then its body's object when that is another).
///
/// Destroying, disabling or moving objects from a callback is safe: ends caused by it are queued
/// and delivered in the same dispatch, and a collider that is about to be freed first gets the
/// events that still name it delivered (Flush).
class ContactDispatcher final : public b2ContactListener {
public:
    ContactDispatcher();

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;

    /// After the world step: one stay event for every pair touching since an earlier step.
    void QueueStays();
    /// Delivers every queued event, including those queued by the callbacks themselves.
    void Dispatch();
    /// The collider is about to be freed: delivers now whatever queued event still names it.
    void Flush(const Collider2D& collider);
    /// The body is about to be freed: queued events forget it.
    void ForgetBody(const Rigidbody2D& body);
    /// Forgets every pair and event (the world goes away).
    void Clear();

    std::size_t touchingCount() const { return _pairs.size(); }

private:
    enum class Kind { Enter, Stay, Exit };

    /// A pair of fixtures touching now.
    struct Pair {
        b2Contact* contact = nullptr;
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        bool trigger = false;
        bool decided = false; // the one-way test ran
        bool enabled = true;
        int enterEvent = -1;     // its enter event while that is queued in this step
        bool hearsStays = false; // a component on either side overrides a stay callback
        std::uint64_t hearsChecked = ~std::uint64_t{0}; // GameObject::componentChanges() then
    };

    struct Event {
        Kind kind = Kind::Enter;
        bool trigger = false;
        bool enabled = true;
        bool deliveredA = false;
        bool deliveredB = false;
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        // The bodies the colliders were on when it happened (a disabled collider has none now);
        // cleared when a body is freed.
        Rigidbody2D* bodyA = nullptr;
        Rigidbody2D* bodyB = nullptr;
        int pointCount = 0;
        ContactPoint2D points[2];   // normals point from a to b
        Vector2 relativeVelocity{}; // b's velocity minus a's
    };

    Pair* FindPair(const b2Contact* contact);
    void Capture(b2Contact* contact, bool withPoints, Event& event) const;
    void DecideOneWay(Pair& pair);
    void DeliverPending(std::size_t index);
    void DeliverSide(const Event& event, bool toA);
    /// False when a callback destroyed one of the objects the delivery needs.
    bool DeliverTo(const GameObject& object, const Event& event, Collider2D& other,
                   const Collision2D& collision, const void* const (&needed)[4]);
    bool AnyDied(std::size_t since, const void* const (&needed)[4]) const;

    std::vector<Pair> _pairs;
    std::vector<Event> _events;
    /// Colliders and bodies freed while callbacks run, so that the deliveries further up the stack
    /// stop using them. Cleared when the outermost delivery ends.
    std::vector<const void*> _dying;
    int _depth = 0;
    bool _dispatching = false;
    std::size_t _cursor = 0;
};

} // namespace engine
