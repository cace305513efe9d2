#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"

#include <cstdint>

namespace engine {
class Collider2D;
class GameObject;
class Transform;
} // namespace engine

class CharacterController;
class GameController;

/// Where an obstacle met by a sensor's trigger counts as hit: 0.3 units from the sensor towards
/// the obstacle.
engine::Vector2 TriggerHitPoint(const engine::Transform& sensor, const engine::GameObject& obstacle);

/// The hero's feet: the ground probe, falling out of the world, and obstacles met low.
class GroundColliderChecker final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::Collider2D> GroundCollider;
    engine::Ref<CharacterController> Character;

    bool grounded = false;
    bool goingFromTop = false;

    /// Grounded by the probe, and the last step that began a ground contact began a landing (not
    /// only passes from below).
    bool IsGrounded() const { return grounded && goingFromTop; }
    void SwitchCollider(bool state);
    /// After 0.1 s of game time moves a passed obstacle to the hidden-obstacle layer.
    engine::Routine ChangeObsticleLayer(engine::Ref<engine::GameObject> obj);

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnDestroy() override;

private:
    engine::Ref<GameController> _gameController;
    std::int64_t _groundEnterStep = -1; ///< the physics step of the last ground contact begun
};
