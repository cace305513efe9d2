#include "game/character/CharacterState.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/audio/MusicSounds.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CameraController.h"
#include "game/character/CharacterAnimationController.h"
#include "game/character/CrouchColliderChecker.h"
#include "game/character/GroundColliderChecker.h"
#include "game/run/GameController.h"

using PawBolt::Sounds::SFXSounds;

void CharacterState::Awake() {
    _instance = this;
    if (_charAnimCtrl)
        _charAnimCtrl->ShieldDisabled.Add(this, &CharacterState::TurnOffShield);
}

void CharacterState::Start() {
    ResetAllStates();
    SetPlayerInStartPosition();
}

void CharacterState::OnDestroy() {
    if (_charAnimCtrl)
        _charAnimCtrl->ShieldDisabled.Remove(this, &CharacterState::TurnOffShield);
    PlayerDead.Clear();
    JumpPressed.Clear();
    CrouchPressed.Clear();
    if (_instance.get() == this)
        _instance.reset();
}

void CharacterState::ResetAllStates() {
    _boosted = false;
    _hasHelmet = false;
    _isFloating = false;
    _isDead = false;
    _stopedMoving = false;
    _destroyObstacles = false;
    _canBeHitted = true;
}

void CharacterState::Update() {
    if (_isDead)
        return;
    const bool grounded = _groundChecker && _groundChecker->IsGrounded();
    if (_charAnimCtrl && _charAnimCtrl->CanPlayRun() && grounded && !crouchPressed) {
        TurnOnState(CharacterStateEnum::Runing);
        jumped = false;
    } else if (_charAnimCtrl && _charAnimCtrl->CanPlayCrouch() && grounded) {
        Crouching();
    }
    if (grounded && !jumped)
        extraJumpsValue = extraJumps;
    if (_crouchChecker)
        _crouchChecker->SwitchCollider(grounded && !crouchPressed);
}

void CharacterState::TurnOnState(CharacterStateEnum state) {
    if (_isDead)
        return;
    switch (state) {
    case CharacterStateEnum::Runing:
        if (_charAnimCtrl)
            _charAnimCtrl->PlayRun();
        break;
    case CharacterStateEnum::Jumped:
        Jump();
        break;
    case CharacterStateEnum::CrouchOn:
        CrouchOn();
        break;
    case CharacterStateEnum::Boosted:
        StartBoost();
        break;
    case CharacterStateEnum::HasShield:
        TurnOnShield();
        break;
    case CharacterStateEnum::StopedMoving:
        _stopedMoving = true;
        break;
    case CharacterStateEnum::Hitted:
        CharacterHitted();
        StartInvincibility();
        break;
    case CharacterStateEnum::Dead:
        SetPlayerDead();
        break;
    case CharacterStateEnum::Crouching:
        Crouching();
        break;
    case CharacterStateEnum::CanBeHitted:
    case CharacterStateEnum::CharacterSaved:
        break;
    }
}

void CharacterState::TurnOffState(CharacterStateEnum state) {
    if (_isDead)
        return;
    switch (state) {
    case CharacterStateEnum::CrouchOn:
        CrouchOff();
        break;
    case CharacterStateEnum::Boosted:
        StopBoosting();
        break;
    case CharacterStateEnum::HasShield:
        TurnOffShield();
        StartInvincibility();
        break;
    case CharacterStateEnum::StopedMoving:
        ContinueMoving();
        break;
    default:
        break;
    }
}

void CharacterState::Jump() {
    if (crouchPressed || extraJumpsValue < 1 || !ControlsAccepted())
        return;
    // A second press before the physics step has used the first jump's force is the same jump.
    if (_jumpForceStep == engine::Time::fixedStepCount())
        return;
    _jumpForceStep = engine::Time::fixedStepCount();
    jumped = true;
    if (_charAnimCtrl)
        _charAnimCtrl->PlayJump();
    if (_characterRb) {
        const engine::Vector2 v = _characterRb->velocity();
        _characterRb->SetVelocity({v.x, 0.0f});
        // A continuous force for one physics step, not an impulse.
        _characterRb->AddForce(engine::Vector2::up() * _jumpVelocity, engine::ForceMode2D::Force);
    }
    extraJumpsValue -= 1;
    Zorv::Audio::SoundsAndMusicHolder::PlaySound(SFXSounds::ZezudJump);
    JumpPressed.Invoke();
}

void CharacterState::SetPickerShape(float offsetY, float height) {
    if (!_picker)
        return;
    _picker->SetOffset({_picker->offset().x, offsetY});
    _picker->SetSize({_picker->size().x, height});
}

void CharacterState::CrouchOn() {
    if (!ControlsAccepted())
        return;
    Zorv::Audio::SoundsAndMusicHolder::PlaySound(SFXSounds::ZezudSlide);
    SetPickerShape(-0.3f, 0.9f);
    if (_charAnimCtrl)
        _charAnimCtrl->PlaySlideIn();
    crouchPressed = true;
    if (_characterRb)
        _characterRb->SetGravityScale(7.0f); // a crouch in the air pulls the hero down fast
    CrouchPressed.Invoke();
}

void CharacterState::CrouchOff() {
    Zorv::Audio::SoundsAndMusicHolder::PlaySound(SFXSounds::ZezudSlide);
    SetPickerShape(0.0f, 1.5f);
    if (_charAnimCtrl)
        _charAnimCtrl->PlaySlideOut();
    crouchPressed = false;
    if (_characterRb)
        _characterRb->SetGravityScale(1.0f);
}

void CharacterState::Crouching() {
    if (_charAnimCtrl)
        _charAnimCtrl->PlayCrouching();
}

void CharacterState::StartBoost() {
    TurnOffShield();
    TurnOffMagnet();
    _destroyObstacles = true;
    _boosted = true;
    if (_saveChecker)
        _saveChecker->SetEnabled(true);
    if (_charAnimCtrl)
        _charAnimCtrl->SwitchBoostBubble(true);
}

void CharacterState::StopBoosting() {
    _destroyObstacles = false;
    _boosted = false;
    if (_charAnimCtrl)
        _charAnimCtrl->SwitchBoostBubble(false);
    StartInvincibility();
}

void CharacterState::TurnOnShield() {
    _hasHelmet = true;
    _destroyObstacles = true;
    if (_charAnimCtrl) {
        _charAnimCtrl->SetNormalTextureColor();
        _charAnimCtrl->SwitchShield(true);
    }
}

void CharacterState::TurnOffShield() {
    _hasHelmet = false;
    _destroyObstacles = false;
    if (_charAnimCtrl)
        _charAnimCtrl->SwitchShield(false);
}

void CharacterState::TurnOnMagnet() {
    if (_charAnimCtrl)
        _charAnimCtrl->SwitchMagnet();
    _magnetActive = true;
}

void CharacterState::TurnOffMagnet() {
    _magnetActive = false;
    if (_charAnimCtrl)
        _charAnimCtrl->TurnOffMagnet();
}

void CharacterState::ContinueMoving() {
    _stopedMoving = false;
    transform().SetParent(nullptr); // a moving platform may have carried him
}

void CharacterState::TurnOnHitted() { StartInvincibility(); }

void CharacterState::StartInvincibility() {
    // One period at a time: a new one (a hit, a boost's end, a save) replaces the running one, so
    // he stays invincible and blinking until 2.5 s after the latest start.
    if (_invincibility)
        StopRoutine(_invincibility);
    _invincibility = StartRoutine(SetPlayerInvincible());
}

engine::Routine CharacterState::SetPlayerInvincible() {
    _canBeHitted = false;
    if (_charAnimCtrl) {
        _charAnimCtrl->SetInvincibilityEnded(false);
        _charAnimCtrl->Fade();
    }
    if (_saveChecker)
        _saveChecker->SetEnabled(true);
    co_await engine::WaitForSeconds{_zezudImmortalTime};
    _canBeHitted = true;
    if (_charAnimCtrl)
        _charAnimCtrl->SetInvincibilityEnded(true);
    if (_saveChecker)
        _saveChecker->SetEnabled(false);
}

bool CharacterState::ControlsAccepted() const {
    if (_controlsAfterSave)
        return true;
    return _gameController && _gameController->IsCameraFolloving();
}

void CharacterState::CharacterHitted() {
    _controlsAfterSave = false; // a knock-back waits for the camera again
    CrouchOff();
    _stopedMoving = true;
    if (_gameController)
        _gameController->SetIsCameraFollowing(false);
    if (_characterRb)
        _characterRb->AddForce(engine::Vector2{-0.8f, 1.2f} * 300.0f, engine::ForceMode2D::Force);
    StartRoutine(DelayBeforContinueMoving());
}

engine::Routine CharacterState::DelayBeforContinueMoving() {
    co_await engine::WaitForSeconds{0.8f};
    _stopedMoving = false;
}

void CharacterState::SetPlayerDead() {
    if (_groundChecker)
        _groundChecker->SwitchCollider(false); // his feet no longer stand on platforms
    ResetCharacter();
    if (_characterRb)
        _characterRb->AddForce(engine::Vector2{-0.3f, 0.7f} * _jumpVelocity, engine::ForceMode2D::Force);
    if (_charAnimCtrl)
        _charAnimCtrl->PlayHitAnim();
    Zorv::Audio::SoundsAndMusicHolder::StopSound(SFXSounds::ZezudSlide);
}

void CharacterState::EndBoostOnDeath() {
    // Requests are ignored once he is dead, so the boost meter's end of boost cannot reach
    // StopBoosting: the bubble would go on clearing obstacles at the spawn point until the save.
    if (!_boosted)
        return;
    _boosted = false;
    _destroyObstacles = false;
    if (_charAnimCtrl)
        _charAnimCtrl->SwitchBoostBubble(false);
}

void CharacterState::ResetCharacter() {
    if (_gameController)
        _gameController->SetIsCameraFollowing(false);
    if (_characterRb)
        _characterRb->SetGravityScale(1.0f);
    EndBoostOnDeath();
    _isDead = true;
    _controlsAfterSave = false;
    if (_crouchChecker)
        _crouchChecker->SwitchCollider(true);
    transform().SetParent(nullptr);
    crouchPressed = false;
}

void CharacterState::PublishPlayerDead() {
    // A fall that no sensor reported as a death first (a trigger, not the solid floor) still
    // leaves him dead until the save.
    if (!_isDead)
        ResetCharacter();
    PlayerDead.Invoke();
    if (_charAnimCtrl) {
        _charAnimCtrl->StopAllInimations();
        if (_hasHelmet)
            _charAnimCtrl->SwitchShield(false); // the flag stays until the continue
        // He waits at the spawn point, which the widest screens show: not as a figure
        // standing inside the track.
        _charAnimCtrl->SetFigureShown(false);
    }
    if (_magnetActive)
        TurnOffMagnet();
    if (_characterRb) {
        _characterRb->SetVelocity({0.0f, 0.0f});
        _characterRb->SetIsKinematic(true);
    }
    SetPlayerInStartPosition();
}

void CharacterState::ActivateCharacter() {
    if (!_characterRb)
        return;
    _characterRb->SetVelocity({0.0f, 0.0f});
    _characterRb->SetIsKinematic(false);
}

void CharacterState::SaveCharacter() {
    _hasHelmet = false;
    _boosted = false;
    _isFloating = false;
    _isDead = false;
    _stopedMoving = false;
    _destroyObstacles = false;
    _canBeHitted = true;
    if (_charAnimCtrl) {
        _charAnimCtrl->SetFigureShown(true);
        _charAnimCtrl->PlayJump();
    }
    if (_groundChecker)
        _groundChecker->SwitchCollider(true);
    StartInvincibility();
    // He comes back left of the screen, some way before the place he died at: he can jump and
    // crouch at once, else the hazard that killed him would come before the camera's mark and
    // kill him again, without end.
    _controlsAfterSave = true;
    ActivateCharacter();
    if (_gameController && _gameController->GetCurrentHp() == 0.0f)
        _gameController->AddHp(1);
}

void CharacterState::SetPlayerInStartPosition() {
    CameraController* camera = CameraController::GetInstance();
    if (camera == nullptr)
        return;
    const engine::Vector3 p = camera->GetSpawnTriggerPointPosition();
    transform().SetPosition({p.x, p.y, 0.0f});
}
