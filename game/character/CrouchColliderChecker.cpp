#include "game/character/CrouchColliderChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CharacterController.h"
#include "game/character/GroundColliderChecker.h"
#include "game/run/GameController.h"

void CrouchColliderChecker::SwitchCollider(bool state) {
    if (CrouchCollider && CrouchCollider->enabled() != state)
        CrouchCollider->SetEnabled(state);
}

void CrouchColliderChecker::OnCollisionEnter2D(const engine::Collision2D& collision) {
    engine::GameObject& other = collision.gameObject();
    if (other.layer() == LayersInfo::WhatIsObsticle) {
        if (auto* gc = GameController::GetInstance())
            gc->CharacterHitObstacle(other, collision.GetContact(0).point);
    } else if (other.layer() == LayersInfo::WhatIsOutOfBounds && Character) {
        // A hero killed by an obstacle falls with his feet switched off; his upper body landing on
        // a solid out-of-bounds floor ends the fall, or the run would never end.
        Character->PublishPlayerDead();
    }
}

void CrouchColliderChecker::OnTriggerEnter2D(engine::Collider2D& otherCollider) {
    engine::GameObject& other = otherCollider.gameObject();
    if (other.layer() == LayersInfo::WhatIsOutOfBounds) {
        if (Character)
            Character->PublishPlayerDead();
    } else if (other.layer() == LayersInfo::WhatIsObsticle) {
        if (auto* gc = GameController::GetInstance())
            gc->CharacterHitObstacle(other, TriggerHitPoint(transform(), other));
    }
    // Pick-ups touched by the upper body are taken once the pick-up component exists.
}
