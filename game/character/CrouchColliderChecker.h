#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <vector>

namespace engine {
class Collider2D;
class GameObject;
} // namespace engine

class CharacterController;
class PickUp;

/// The hero's upper body while standing: obstacles met high, falling out of the world, pick-ups.
/// A pick-up it begins to touch is claimed and settled once the physics step's callbacks are all
/// delivered: when the picker began to touch the same pick-up in that step, the picker decides
/// (it takes it or refuses it) and the upper body leaves it, whichever callback came first.
class CrouchColliderChecker final : public engine::Component {
public:
    // Set in the scene; the collider's object carries the tag "PlayerCrouchCollider".
    engine::Ref<CharacterController> Character;
    engine::Ref<engine::Collider2D> CrouchCollider;

    void SwitchCollider(bool state);
    /// Pick-ups the upper body collected (for the run report).
    int pickUpsTaken() const { return _pickUpsTaken; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    /// A pick-up it began to touch in a physics step (Time::fixedStepCount() then).
    struct Claim {
        engine::Ref<PickUp> pickUp;
        std::int64_t step = 0;
    };

    void ClaimPickUp(engine::GameObject& other);
    void SettleClaims();
    engine::Routine SettleAfterEachStep();

    std::vector<Claim> _claims;
    engine::RoutineHandle _settler;
    int _pickUpsTaken = 0;
};
