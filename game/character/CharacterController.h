#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {
class Rigidbody2D;
}

class CharacterAnimationController;
class CharacterState;
class GameController;
class CameraController;
class Obstacle;

/// Moves the hero forward every frame at the run's speed, hands the camera over to following
/// him, and turns obstacle hits into shield loss, hit point loss, knock-back or death. Vertical
/// motion is the physics body's.
class CharacterController final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::Rigidbody2D> _playerRb;
    engine::Ref<CharacterAnimationController> _charAnimCtrl;
    engine::Ref<CharacterState> _charState;
    /// The floating mode's vertical commands (scene settings).
    bool goUp = false;
    bool goDown = false;

    void PlayerHitObstacle(Obstacle* obstacle);
    void PublishPlayerDead();
    void ResetCharacter();
    engine::Vector2 GetMouthPostion() const;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void LookUp();

    engine::Ref<GameController> _gameController;
    engine::Ref<CameraController> _cameraController;
    float _playerGravity = 1.0f;
};
