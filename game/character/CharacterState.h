#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/character/CharacterStateEnum.h"

#include <cstdint>

namespace engine {
class Rigidbody2D;
class Collider2D;
class BoxCollider2D;
} // namespace engine

class CharacterAnimationController;
class GroundColliderChecker;
class CrouchColliderChecker;
class GameController;

/// The hero's state during a run: running, jumping, crouching, boosted, shielded, magnetised,
/// hittable, stopped or dead, the jumps he has left and the timed phases after a hit. Every
/// change goes through TurnOnState and TurnOffState; both do nothing while he is dead.
class CharacterState final : public engine::Component {
public:
    static CharacterState* Instance() { return _instance.get(); }

    // Set in the scene.
    engine::Ref<CharacterAnimationController> _charAnimCtrl;
    engine::Ref<GroundColliderChecker> _groundChecker;
    engine::Ref<CrouchColliderChecker> _crouchChecker;
    engine::Ref<engine::Rigidbody2D> _characterRb;
    /// On only while boosted or invincible: it makes save platforms appear.
    engine::Ref<engine::Collider2D> _saveChecker;
    /// The box that collects pick-ups.
    engine::Ref<engine::BoxCollider2D> _picker;
    engine::Ref<GameController> _gameController;
    float _zezudImmortalTime = 2.5f;
    float _jumpVelocity = 700.0f;

    bool crouchPressed = false;
    bool jumped = false;
    static constexpr int extraJumps = 2;
    int extraJumpsValue = 0;

    engine::Event<> PlayerDead;
    engine::Event<> JumpPressed;
    engine::Event<> CrouchPressed;

    void TurnOnState(CharacterStateEnum state);
    void TurnOnState(int state) { TurnOnState(static_cast<CharacterStateEnum>(state)); }
    void TurnOffState(CharacterStateEnum state);
    void TurnOffState(int state) { TurnOffState(static_cast<CharacterStateEnum>(state)); }

    void ActivateCharacter();
    void SaveCharacter();
    void SetPlayerDead();
    void ResetCharacter();
    void PublishPlayerDead();
    void TurnOnMagnet();
    void TurnOffMagnet();
    void TurnOffShield();
    void StopMoving() { _stopedMoving = true; }
    void ContinueMoving();
    void TurnOnHitted();
    void ResetAllStates();
    void SetPlayerInStartPosition();

    /// Jump and crouch are accepted: once the camera follows him, and at once after a save.
    bool ControlsAccepted() const;

    bool HasShield() const { return _hasHelmet; }
    void SetHasShield(bool v) { _hasHelmet = v; }
    bool CanBeHitted() const { return _canBeHitted; }
    void SetCanBeHitted(bool v) { _canBeHitted = v; }
    bool IsFloating() const { return _isFloating; }
    void SetIsFloating(bool v) { _isFloating = v; }
    bool IsDead() const { return _isDead; }
    void SetIsDead(bool v) { _isDead = v; }
    bool StopedMoving() const { return _stopedMoving; }
    void SetStopedMoving(bool v) { _stopedMoving = v; }
    bool DestroyObstacles() const { return _destroyObstacles; }
    void SetDestroyObstacles(bool v) { _destroyObstacles = v; }
    bool Boosted() const { return _boosted; }
    void SetBoosted(bool v) { _boosted = v; }
    bool MagnetActive() const { return _magnetActive; }
    void SetMagnetActive(bool v) { _magnetActive = v; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The fixed step whose physics update will carry the last jump force: forces add up until a
    // step applies them, so a second jump before that step would double the first one's height.
    std::int64_t _jumpForceStep = -1;
    // Set by a save until the next death or knock-back.
    bool _controlsAfterSave = false;
    engine::RoutineHandle _invincibility;

    void Jump();
    void CrouchOn();
    void CrouchOff();
    void Crouching();
    void StartBoost();
    void StopBoosting();
    void EndBoostOnDeath();
    void TurnOnShield();
    void CharacterHitted();
    void SetPickerShape(float offsetY, float height);
    void StartInvincibility();
    engine::Routine SetPlayerInvincible();
    engine::Routine DelayBeforContinueMoving();

    static inline engine::Ref<CharacterState> _instance;

    bool _hasHelmet = false;
    bool _canBeHitted = true;
    bool _isFloating = false;
    bool _isDead = false;
    bool _stopedMoving = false;
    bool _destroyObstacles = false;
    bool _boosted = false;
    bool _magnetActive = false;
};
