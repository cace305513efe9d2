#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider2D;
class GameObject;
} // namespace engine

class CharacterController;

/// The hero's upper body while standing: obstacles met high, falling out of the world, pick-ups.
class CrouchColliderChecker final : public engine::Component {
public:
    // Set in the scene; the collider's object carries the tag "PlayerCrouchCollider".
    engine::Ref<CharacterController> Character;
    engine::Ref<engine::Collider2D> CrouchCollider;

    void SwitchCollider(bool state);
    /// Pick-ups the upper body collected (for the run report).
    int pickUpsTaken() const { return _pickUpsTaken; }

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    void TakePickUp(engine::GameObject& other);

    int _pickUpsTaken = 0;
};
