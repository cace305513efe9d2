#include "game/character/CrouchColliderChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CharacterController.h"
#include "game/character/GroundColliderChecker.h"
#include "game/pickups/PickUp.h"
#include "game/run/GameController.h"

void CrouchColliderChecker::Awake() {
    // Room for every pick-up of a dense row touched in one step; claims never allocate in a run.
    _claims.reserve(16);
}

void CrouchColliderChecker::OnEnable() {
    StopRoutine(_settler);
    _settler = StartRoutine(SettleAfterEachStep());
}

void CrouchColliderChecker::OnDisable() {
    // An upper body switched off before its step's claims are settled takes nothing: the pick-ups
    // stay touchable.
    StopRoutine(_settler);
    _settler = {};
    _claims.clear();
}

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
        ClaimPickUp(other);
    }
}

void CrouchColliderChecker::ClaimPickUp(engine::GameObject& other) {
    PickUp* pickUp = other.GetComponent<PickUp>();
    // Boosts are taken only by the picker.
    if (pickUp == nullptr || pickUp->GetPickUpType() == PickUpValue::BoostValue || pickUp->IsCollected())
        return;
    _claims.push_back({pickUp, engine::Time::fixedStepCount()});
}

engine::Routine CrouchColliderChecker::SettleAfterEachStep() {
    // Resumed after every physics step, its contact and trigger callbacks delivered.
    for (;;) {
        co_await engine::WaitForFixedUpdate{};
        if (!_claims.empty())
            SettleClaims();
    }
}

void CrouchColliderChecker::SettleClaims() {
    for (const Claim& claim : _claims) {
        PickUp* pickUp = claim.pickUp.get();
        // Collected by the picker (or claimed twice), gone from the track, or refused by the
        // picker in the same step: not the upper body's.
        if (pickUp == nullptr || pickUp->IsCollected() || !pickUp->gameObject().activeInHierarchy() ||
            pickUp->TouchedByPickerInStep(claim.step))
            continue;
        // Eaten whatever the run controller answers: the upper body swallows refused power-ups too.
        if (auto* gc = GameController::GetInstance())
            gc->PublishItemPicked(pickUp->GetPickUpType());
        ++_pickUpsTaken;
        pickUp->AnimatePickUp(Character.get());
    }
    _claims.clear();
}
