#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

#include <cstdint>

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

    /// Game seconds a running hero may stand pressed against a wall (the side of a brick block)
    /// before the wall counts as a hit: long enough to jump up it, short enough that a hero left
    /// alone there does not run on the spot for good.
    static constexpr float kWallHoldLimit = 1.0f;
    /// How long, in game seconds, he has been held at a wall without getting on.
    float HeldAtWallFor() const { return _heldAtWall; }

    void PlayerHitObstacle(Obstacle* obstacle);
    void PublishPlayerDead();
    void ResetCharacter();
    engine::Vector2 GetMouthPostion() const;

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void LookUp();
    void WatchForWall();

    engine::Ref<GameController> _gameController;
    engine::Ref<CameraController> _cameraController;
    float _playerGravity = 1.0f;
    float _heldAtWall = 0.0f;
    // The watch for walls: where he was at the last look, the forward steps and the time since,
    // and the physics' step count then.
    float _watchX = 0.0f;
    float _watchStep = 0.0f;
    float _watchTime = 0.0f;
    std::int64_t _watchPhysicsSteps = -1;
};
