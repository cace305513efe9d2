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

} // namespace

void MovingPlatformTriggerChecker::OnTriggerEnter2D(engine::Collider2D& other) {
    if (engine::GameObject* rider = ParentObjectOf(other); rider != nullptr && Parent)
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
