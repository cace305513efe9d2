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
        _gameController->IsGamePaused()) {
        // A dead or waiting hero starts the watch for walls afresh.
        _watchPhysicsSteps = -1;
        _watchStep = _watchTime = _heldAtWall = 0.0f;
        return;
    }
    WatchForWall();
    if (!_charState->StopedMoving()) {
        const float step =
            _gameController->GetMoveSpeed(_charState->IsFloating()) * engine::Time::deltaTime();
        transform().Translate(transform().right() * step);
        _watchStep += step;
    }
    if (!_gameController->IsCameraFolloving() && _cameraController &&
        !_cameraController->CheckStartFollowingPosition(transform().position()))
        _gameController->SetIsCameraFollowing(true);
}

void CharacterController::WatchForWall() {
    // The forward steps since the last look against how far he really got: a wall pushes him back
    // by all of it. Only once the physics has stepped since (it does not every frame), and only
    // while he runs by himself: a knock-back, the ferry and a carrying platform move him otherwise.
    _watchTime += engine::Time::deltaTime();
    const std::int64_t physicsSteps = engine::Time::fixedStepCount();
    if (physicsSteps == _watchPhysicsSteps)
        return;
    _watchPhysicsSteps = physicsSteps;
    const float x = transform().position().x;
    const bool running = !_charState->StopedMoving() && transform().parent() == nullptr && _watchStep > 0.0f;
    if (running && x - _watchX < 0.2f * _watchStep)
        _heldAtWall += _watchTime;
    else
        _heldAtWall = 0.0f;
    _watchX = x;
    _watchStep = 0.0f;
    _watchTime = 0.0f;
    // Held there too long, he hits the wall as he would an obstacle: a shield takes it, an
    // invincible hero waits (and is hit when that ends), otherwise it costs a hit point.
    if (_heldAtWall >= kWallHoldLimit && _charState->CanBeHitted() && !_charState->Boosted()) {
        _heldAtWall = 0.0f;
        PlayerHitObstacle(nullptr);
    }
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
