#pragma once

#include "engine/core/Vector2.h"

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

/// One point of a contact, in world units.
struct ContactPoint2D {
    Vector2 point;
    /// Unit normal pointing from the other collider towards this one (up for a body landing on
    /// the ground, in the body's callback).
    Vector2 normal;
    /// Negative when the shapes overlap.
    float separation = 0.0f;
};

/// What a collision callback receives (OnCollisionEnter2D/Stay2D/Exit2D). "collider" is the other
/// side, "otherCollider" the side whose object gets the callback. The references are valid for the
/// call only; keep a Ref to hold on to an object.
class Collision2D {
public:
    Collider2D& collider() const { return *_collider; }
    Collider2D& otherCollider() const { return *_otherCollider; }
    /// The other collider's object and transform.
    GameObject& gameObject() const;
    Transform& transform() const;
    /// The other collider's body, or nullptr for a collider without one.
    Rigidbody2D* rigidbody() const { return _rigidbody; }
    Rigidbody2D* otherRigidbody() const { return _otherRigidbody; }

    /// False while a one-way platform lets the other body pass (the contact pushes nothing).
    bool enabled() const { return _enabled; }
    /// Contact points: 1 or 2 while touching, 0 in OnCollisionExit2D.
    int contactCount() const { return _contactCount; }
    /// 0 <= index < contactCount(); other indices give a zero point.
    const ContactPoint2D& GetContact(int index) const;
    /// The other body's velocity relative to this one, in metres per second.
    Vector2 relativeVelocity() const { return _relativeVelocity; }

private:
    friend class ContactDispatcher;

    Collider2D* _collider = nullptr;
    Collider2D* _otherCollider = nullptr;
    Rigidbody2D* _rigidbody = nullptr;
    Rigidbody2D* _otherRigidbody = nullptr;
    bool _enabled = true;
    int _contactCount = 0;
    ContactPoint2D _contacts[2];
    Vector2 _relativeVelocity{};
};

} // namespace engine
