/*
 * Makes the hero a child of the surface he lands on, so that its motion carries him, and detaches
 * him when the contact ends.
 */
#include "game/world/MovingPlatformCollisionChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

bool IsPlayerLanding(const engine::Collision2D& collision) {
    return collision.enabled() && RiderOf(collision).CompareTag("Player");
}

} // namespace

// The body comes first because the collider may sit on a child of the body's object, and attaching
// that child alone would separate it from the hero.
engine::GameObject& RiderOf(const engine::Collision2D& collision) {
    if (engine::Rigidbody2D* body = collision.rigidbody())
        return body->gameObject();
    return collision.gameObject();
}

void MovingPlatformCollisionChecker::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (IsPlayerLanding(collision))
        RiderOf(collision).transform().SetParent(&transform());
}
void MovingPlatformCollisionChecker::OnCollisionExit2D(const engine::Collision2D& collision) {
    engine::GameObject& rider = RiderOf(collision);
    // If he has been given another parent since landing, that one stays.
    if (IsPlayerLanding(collision) && rider.transform().parent() == &transform())
        rider.transform().SetParent(nullptr);
}
