/*
 * Connects a collider to the current physics world. Enabling, disabling and destroying are passed
 * on to it, and changed properties only mark the shape dirty. Without a current world, changes are
 * just stored and queries answer null or false.
 */
#include "engine/physics/Collider2D.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Passes true where ShapeChanged passes false, so the world can tell a trigger switch from a
// change of geometry.
void Collider2D::SetIsTrigger(bool trigger) {
    if (_isTrigger == trigger)
        return;
    _isTrigger = trigger;
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->MarkShapeDirty(*this, true);
}

void Collider2D::SetOffset(Vector2 offset) {
    if (_offset == offset)
        return;
    _offset = offset;
    ShapeChanged();
}

void Collider2D::ShapeChanged() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->MarkShapeDirty(*this, false);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr ? world->AttachedBody(*this) : nullptr;
}

// Asks the existing fixture, so a collider without one contains no point.
bool Collider2D::OverlapPoint(Vector2 point) const {
    PhysicsWorld* world = PhysicsWorld::Current();
    const b2Fixture* fixture = world != nullptr ? world->FixtureOf(*this) : nullptr;
    return fixture != nullptr && fixture->TestPoint(b2Vec2(point.x, point.y));
}

void Collider2D::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->RemoveCollider(*this);
}

void Collider2D::OnDestroy() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->ColliderDestroyed(*this);
}

} // namespace engine
