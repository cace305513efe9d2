/*
 * Boards the hero onto a ferry: brings Parent to him, makes him its child and hands him to
 * ParentPlatform, which stops him and runs the ride.
 */
#include "game/world/MovingPlatformWithPlayerChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/character/CharacterState.h"
#include "game/world/MovingPlatform.h"

namespace {

/// The object a trigger's toucher hangs from (the hero, for one of his colliders), or nullptr.
engine::GameObject* ParentObjectOf(const engine::Collider2D& collider) {
    engine::Transform* parent = collider.transform().parent();
    return parent != nullptr ? &parent->gameObject() : nullptr;
}

} // namespace

void MovingPlatformWithPlayerChecker::OnTriggerEnter2D(engine::Collider2D& other) {
    CharacterState* hero = other.GetComponentInParent<CharacterState>();
    // isMoving stays set after the ride until Recycle clears it, so entering again does nothing.
    if (hero == nullptr || isMoving || hero->StopedMoving())
        return;
    if (Parent) {
        const engine::Vector3 p = Parent->position();
        // Moved before the hero is attached, since moving it afterwards would shift him too. It
        // takes the x of his collider and keeps its own height.
        Parent->SetPosition({other.transform().position().x, p.y, 0.0f});
        if (engine::GameObject* rider = ParentObjectOf(other))
            rider->transform().SetParent(Parent.get());
    }
    if (ParentPlatform)
        ParentPlatform->PlatformTriggered(other.gameObject(), hero);
    isMoving = true;
}
