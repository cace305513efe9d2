/*
 * Starts the fall at the hero's first enabled contact and keeps him a child of this object while
 * the contact lasts, so that he moves with it.
 */
#include "game/world/FallingPlatformCollisionChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/world/FallingPlatform.h"
#include "game/world/MovingPlatformCollisionChecker.h"

namespace {

bool IsPlayerLanding(const engine::Collision2D& collision) {
    return collision.enabled() && RiderOf(collision).CompareTag("Player");
}

} // namespace

void FallingPlatformCollisionChecker::OnCollisionEnter2D(const engine::Collision2D& collision) {
    if (!IsPlayerLanding(collision))
        return;
    // A platform that is already falling keeps its running tween, but the hero is still attached
    // below.
    if (Parent && !Parent->IsPlatformFalling())
        Parent->StartFalling();
    RiderOf(collision).transform().SetParent(&transform());
}
void FallingPlatformCollisionChecker::OnCollisionExit2D(const engine::Collision2D& collision) {
    engine::GameObject& rider = RiderOf(collision);
    // The parent test leaves a hero alone who has been attached to something else in the meantime.
    if (rider.CompareTag("Player") && rider.transform().parent() == &transform())
        rider.transform().SetParent(nullptr);
}
