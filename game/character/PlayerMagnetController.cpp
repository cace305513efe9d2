#include "game/character/PlayerMagnetController.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/character/CharacterState.h"
#include "game/run/GameController.h"

using PawBolt::Sounds::SFXSounds;
using Zorv::Audio::SoundsAndMusicHolder;

namespace {

/// Equal for the phases' purpose: closer than 0.00001.
bool SameScale(engine::Vector3 a, engine::Vector3 b) { return (a - b).magnitude() < 1e-5f; }

/// The interpolation factor of a phase lasting `duration` seconds after `dt` more seconds; a
/// phase of no length is over at once.
float PhaseStep(float dt, float duration) { return duration > 0.0f ? dt / duration : 1.0f; }

} // namespace

void PlayerMagnetController::Awake() { _charState = GetComponentInParent<CharacterState>(); }

bool PlayerMagnetController::IsStopped() {
    if (!_gameController)
        _gameController = GameController::GetInstance();
    return (_gameController && _gameController->IsGamePaused()) || engine::Time::timeScale() == 0.0f;
}

void PlayerMagnetController::Update() {
    if (_currentState == nullptr || IsStopped())
        return;
    (this->*_currentState)();
}

void PlayerMagnetController::TurnOnMagnet() {
    if (!SoundsAndMusicHolder::isAnyPlaying(SFXSounds::MagnetActive))
        SoundsAndMusicHolder::PlaySound(SFXSounds::MagnetActive);
    if (_magnet && !_magnet->activeSelf())
        _magnet->SetActive(true);
    // The scale is kept: a field switched off at full size comes back at full size.
    _currentState = &PlayerMagnetController::MagnetAppear;
    _curTime = 0.0f;
    isActive = true;
    ++_turnedOn;
}

void PlayerMagnetController::TurnOffMagnet() {
    _currentState = nullptr;
    isActive = false;
    if (_magnet)
        _magnet->SetActive(false);
    SoundsAndMusicHolder::StopSound(SFXSounds::MagnetActive);
}

void PlayerMagnetController::MagnetAppear() {
    if (!_magnet)
        return;
    _curTime += PhaseStep(engine::Time::unscaledDeltaTime(), _magnetAppearTime);
    engine::Transform& field = _magnet->transform();
    // From the current scale, so the field eases in.
    field.SetLocalScale(engine::Vector3::Lerp(field.localScale(), _fullScale, _curTime));
    if (!SameScale(field.localScale(), _fullScale))
        return;
    if (_visuals)
        _visuals->Play(true);
    _curTime = _magnetActiveTime;
    _currentState = &PlayerMagnetController::MagnetActive;
}

void PlayerMagnetController::MagnetActive() {
    if (_curTime > 0.0f)
        _curTime -= engine::Time::unscaledDeltaTime();
    if (_curTime <= 0.0f && isActive) {
        _curTime = 0.0f;
        _currentState = &PlayerMagnetController::MagnetHide;
    }
}

void PlayerMagnetController::MagnetHide() {
    if (!_magnet)
        return;
    _curTime += PhaseStep(engine::Time::unscaledDeltaTime(), _magnetHideTime);
    engine::Transform& field = _magnet->transform();
    field.SetLocalScale(engine::Vector3::Lerp(field.localScale(), engine::Vector3::zero(), _curTime));
    if (!SameScale(field.localScale(), engine::Vector3::zero()))
        return;
    ++_ranOut;
    // The state machine clears the hero's magnet flag and switches this one off.
    if (_charState)
        _charState->TurnOffMagnet();
    if (isActive)
        TurnOffMagnet(); // no state machine wired to this magnet: it still ends
    if (_visuals && _visuals->isPlaying())
        _visuals->Stop(true);
}
