/*
 * Keeps a body's settings in the component and passes them to the Box2D body the running
 * PhysicsWorld holds for it. Property setters store the value first and push it second, so one
 * made without a world or a body is kept for later. Velocity getters prefer the live body and fall
 * back to the stored fields, converting between degrees here and radians in Box2D. Enabling and
 * disabling the component add and remove the body.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

b2Body* BodyOf(const Rigidbody2D& rb) {
    PhysicsWorld* world = PhysicsWorld::Current();
    return world != nullptr ? world->BodyOf(rb) : nullptr;
}

/// A non-finite value would poison the whole world: refuse it and say where it came from.
bool Finite(Vector2 v, const char* call) {
    if (std::isfinite(v.x) && std::isfinite(v.y))
        return true;
    Log::Error(std::string("Rigidbody2D::") + call + ": the value is not a finite number; ignored");
    return false;
}

// Pushes the whole group of settings, not just the changed one, so the setters return early when
// their value stays the same. Without a running world the stored field is all that changes.
void Reapply(Rigidbody2D& rb) {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->ApplyBodySettings(rb);
}

} // namespace

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    if (_bodyType == type)
        return;
    _bodyType = type;
    Reapply(*this);
}

void Rigidbody2D::SetIsKinematic(bool kinematic) {
    SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

Vector2 Rigidbody2D::velocity() const {
    // The solver changes the body's velocity during a step, so the stored field may be out of date
    // while a body exists.
    if (const b2Body* body = BodyOf(*this)) {
        const b2Vec2 v = body->GetLinearVelocity();
        return {v.x, v.y};
    }
    return _velocity;
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
    // Refused before the field is written, so a bad value cannot wait there for a later body
    // either.
    if (!Finite(velocity, "SetVelocity"))
        return;
    _velocity = velocity;
    if (b2Body* body = BodyOf(*this))
        body->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
}

float Rigidbody2D::angularVelocity() const {
    if (const b2Body* body = BodyOf(*this))
        return body->GetAngularVelocity() * Mathf::Rad2Deg;
    return _angularVelocity;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (!std::isfinite(degreesPerSecond))
        return;
    _angularVelocity = degreesPerSecond;
    if (b2Body* body = BodyOf(*this))
        body->SetAngularVelocity(degreesPerSecond * Mathf::Deg2Rad);
}

void Rigidbody2D::SetGravityScale(float scale) {
    if (_gravityScale == scale || !std::isfinite(scale))
        return;
    _gravityScale = scale;
    Reapply(*this);
}

void Rigidbody2D::SetMass(float mass) {
    // Clamped before the comparison: with 0.0001 already stored, SetMass(0) also becomes 0.0001
    // and returns early.
    mass = std::isfinite(mass) ? std::max(mass, 0.0001f) : 0.0001f;
    if (_mass == mass)
        return;
    _mass = mass;
    Reapply(*this);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    if (_freezeRotation == freeze)
        return;
    _freezeRotation = freeze;
    Reapply(*this);
}

void Rigidbody2D::SetSimulated(bool simulated) {
    if (_simulated == simulated)
        return;
    _simulated = simulated;
    Reapply(*this);
}

Vector2 Rigidbody2D::position() const {
    // A transform moved by code reaches the body only before the next step; until then this still
    // gives the body's old place.
    if (const b2Body* body = BodyOf(*this)) {
        const b2Vec2 p = body->GetPosition();
        return {p.x, p.y};
    }
    return transform().position();
}

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
    if (!Finite(force, "AddForce"))
        return;
    b2Body* body = BodyOf(*this);
    // Unlike a velocity, a force is not stored: with no body it is simply lost.
    if (body == nullptr || body->GetType() != b2_dynamicBody)
        return;
    // With mass 2, an impulse of 4 adds 2 m/s at once, while a force of 4 over a 0.02 s step adds
    // 0.04 m/s. Passing true wakes a sleeping body, which would otherwise ignore the push.
    if (mode == ForceMode2D::Impulse)
        body->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
    else
        body->ApplyForceToCenter(b2Vec2(force.x, force.y), true); // Box2D clears it after the step
}

bool Rigidbody2D::IsAwake() const {
    const b2Body* body = BodyOf(*this);
    return body != nullptr && body->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (b2Body* body = BodyOf(*this))
        body->SetAwake(true);
}

void Rigidbody2D::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->AddBody(*this);
}

void Rigidbody2D::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->RemoveBody(*this);
}

void Rigidbody2D::OnDestroy() {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->BodyDestroyed(*this);
}

} // namespace engine
