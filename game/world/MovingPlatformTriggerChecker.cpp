#include "game/world/MovingPlatformTriggerChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/character/CharacterState.h"

namespace {

/// The object a trigger's toucher hangs from (the hero, for one of his colliders), or nullptr.
engine::GameObject* ParentObjectOf(const engine::Collider2D& collider) {
    engine::Transform* parent = collider.transform().parent();
    return parent != nullptr ? &parent->gameObject() : nullptr;
}

/// How far below the deck's top a rider's root may be and still ride.
constexpr float kBelowDeck = 0.15f;

} // namespace

void MovingPlatformTriggerChecker::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::GameObject* rider = ParentObjectOf(other);
    if (rider == nullptr || !Parent)
        return;
    // Only a rider on the deck: one below it (on a save platform in the gap under the bridge)
    // would be dragged down with it into the ground that follows.
    if (rider->transform().position().y < Parent->position().y - kBelowDeck)
        return;
    rider->transform().SetParent(Parent.get());
}
void MovingPlatformTriggerChecker::OnTriggerExit2D(engine::Collider2D& other) {
    if (other.gameObject().CompareTag("PlayerCrouchCollider"))
        return;
    if (const CharacterState* hero = other.GetComponentInParent<CharacterState>();
        hero != nullptr && hero->StopedMoving())
        return;
    if (engine::GameObject* rider = ParentObjectOf(other);
        rider != nullptr && rider->transform().parent() == Parent.get())
        rider->transform().SetParent(nullptr);
}
