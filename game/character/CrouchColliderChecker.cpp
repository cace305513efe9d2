#include "game/character/CrouchColliderChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CharacterController.h"
#include "game/character/GroundColliderChecker.h"
#include "game/pickups/PickUp.h"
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
    } else if (other.layer() == LayersInfo::WhatIsPickUp) {
        TakePickUp(other);
    }
}

void CrouchColliderChecker::TakePickUp(engine::GameObject& other) {
    PickUp* pickUp = other.GetComponent<PickUp>();
    // Boosts are taken only by the picker; one the picker took in the same step is not taken twice.
    if (pickUp == nullptr || pickUp->GetPickUpType() == PickUpValue::BoostValue || pickUp->IsCollected())
        return;
    // Eaten whatever the run controller answers: the upper body swallows refused power-ups too.
    if (auto* gc = GameController::GetInstance())
        gc->PublishItemPicked(pickUp->GetPickUpType());
    ++_pickUpsTaken;
    pickUp->AnimatePickUp(Character.get());
}
