#include "game/character/CharacterController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CameraController.h"
#include "game/character/CharacterAnimationController.h"
#include "game/character/CharacterState.h"
#include "game/run/GameController.h"
#include "game/world/Obstacle.h"

using PawBolt::Sounds::SFXSounds;
using Zorv::Audio::SoundsAndMusicHolder;

void CharacterController::Awake() {
    if (_playerRb) {
        _playerGravity = _playerRb->gravityScale();
        _playerRb->SetIsKinematic(true); // physics takes the hero when the run starts
    }
    LookUp();
}

void CharacterController::LookUp() {
    if (!_gameController)
        _gameController = GameController::GetInstance();
    if (!_cameraController)
        _cameraController = CameraController::GetInstance();
}

void CharacterController::Update() {
    LookUp();
    if (!_charState || !_gameController || _charState->IsDead() || !_gameController->IsGameStarted() ||
        _gameController->IsGamePaused())
        return;
    if (!_charState->StopedMoving()) {
        const float step =
            _gameController->GetMoveSpeed(_charState->IsFloating()) * engine::Time::deltaTime();
        transform().Translate(transform().right() * step);
    }
    if (!_gameController->IsCameraFolloving() && _cameraController &&
        !_cameraController->CheckStartFollowingPosition(transform().position()))
        _gameController->SetIsCameraFollowing(true);
}

void CharacterController::FixedUpdate() {
    if (!_charState || _charState->IsDead() || !_gameController)
        return;
    const float step = _gameController->GetFloatingSpeed() * engine::Time::fixedDeltaTime();
    const float y = transform().position().y;
    if (goUp && y < 2.0f)
        transform().Translate({0.0f, step, 0.0f});
    else if (goDown && y > -3.5f)
        transform().Translate({0.0f, -step, 0.0f});
}

void CharacterController::PlayerHitObstacle(Obstacle* obstacle) {
    if (!_charState || !_gameController)
        return;
    if (!_charState->CanBeHitted() || _charState->IsDead())
        return;
    if (_charState->HasShield()) {
        _charState->TurnOffState(CharacterStateEnum::HasShield);
        if (obstacle != nullptr)
            obstacle->PlayAnimation();
        SoundsAndMusicHolder::PlaySound(SFXSounds::ZezudHitted);
        return;
    }
    _gameController->RemoveHp(1);
    if (obstacle != nullptr)
        obstacle->PlayAnimation();
    if (_gameController->GetCurrentHp() < 1.0f) {
        if (!_charState->IsDead())
            _charState->SetPlayerDead();
        SoundsAndMusicHolder::PlaySound(SFXSounds::ZezudFall);
        return;
    }
    SoundsAndMusicHolder::PlaySound(SFXSounds::ZezudHitted);
    _charState->TurnOnState(CharacterStateEnum::Hitted);
}

void CharacterController::PublishPlayerDead() {
    if (_charState)
        _charState->PublishPlayerDead();
    SoundsAndMusicHolder::PlaySound(SFXSounds::ZezudFall);
}

void CharacterController::ResetCharacter() {
    if (_charState)
        _charState->ResetCharacter();
}

engine::Vector2 CharacterController::GetMouthPostion() const {
    return _charAnimCtrl ? _charAnimCtrl->GetMouthPostion() : engine::Vector2(transform().position());
}
