/*
 * Runs the lessons as a small state machine that the trigger zones push forward. A zone calls
 * ResolveState, which announces the current state, subscribes to the matching hero event and sets
 * _stopTime; Update then slows the game and counts real time. A press or the timeout ends the
 * lesson through the same handler, which moves the state on and asks for normal speed.
 */
#include "game/run/TutorialController.h"

#include "engine/core/Time.h"
#include "game/character/CharacterState.h"
#include "game/player/ProgressManager.h"
#include "game/run/UIController.h"

#include <algorithm>

using Player::ProgressManager;

void TutorialController::Awake() {
    _currentState = ProgressManager::playerData().TutorialState;
    _instance = this;
    // From Start this only moves on to Jump: the hint screen is not listening yet.
    if (_currentState != TutorialState::End)
        ResolveState();
}

// Clears the shared instance only if it still points here, because the Awake of another controller
// may already have replaced it.
void TutorialController::OnDestroy() {
    if (_hero) {
        _hero->JumpPressed.Remove(this, &TutorialController::JumpPressed);
        _hero->CrouchPressed.Remove(this, &TutorialController::CrouchPressed);
    }
    if (_instance.get() == this)
        _instance.reset();
}

CharacterState* TutorialController::Hero() {
    if (!_hero)
        _hero = CharacterState::Instance();
    return _hero.get();
}

void TutorialController::ResolveState() {
    // Listeners get the state being entered, before the switch below can change it.
    StateActivated.Invoke(_currentState);
    switch (_currentState) {
    case TutorialState::Start:
        _currentState = TutorialState::Jump;
        break;
    case TutorialState::Jump:
        if (CharacterState* hero = Hero())
            hero->JumpPressed.Add(this, &TutorialController::JumpPressed);
        _stopTime = true;
        break;
    case TutorialState::Crouch:
        if (CharacterState* hero = Hero())
            hero->CrouchPressed.Add(this, &TutorialController::CrouchPressed);
        _stopTime = true;
        break;
    case TutorialState::End:
        // Saved once: a zone the hero reaches after the lessons are over changes nothing.
        if (ProgressManager::playerData().TutorialState != TutorialState::End) {
            ProgressManager::playerData().TutorialState = TutorialState::End;
            ProgressManager::SaveAll(true);
        }
        break;
    }
}

void TutorialController::Update() {
    // The timeout comes first so that the handler's flags take effect in this same Update:
    // _stopTime is already false and _resumeTime restores the speed.
    if (_curTime >= _maxTime)
        TimeRunnedOut();
    if (_stopTime) {
        _curTime += engine::Time::unscaledDeltaTime();
        StopTime();
    }
    if (_resumeTime)
        ResumeTime();
}

void TutorialController::TimeRunnedOut() {
    if (_currentState == TutorialState::Crouch)
        CrouchPressed();
    else if (_currentState == TutorialState::Jump)
        JumpPressed();
}

void TutorialController::StopTime() {
    // Starting from 1, the value falls by 2 per real second: 0.5 after a quarter of a second, and
    // the 0.02 floor after about 0.49 s.
    _time -= 2.0f * engine::Time::unscaledDeltaTime();
    // A paused game (time scale 0) stays paused.
    if (engine::Time::timeScale() > 0.0f)
        engine::Time::SetTimeScale(std::clamp(_time, 0.02f, 1.0f));
}

void TutorialController::ResumeTime() {
    // Normal speed is the run's own step speed; the pause and its countdown restore it
    // themselves, so a paused game is left paused.
    _resumeTime = false;
    if (engine::Time::timeScale() == 0.0f)
        return;
    engine::Time::SetTimeScale(1.0f);
}

// The next lesson is not started here; Crouch waits for the next call from a zone.
void TutorialController::JumpPressed() {
    if (_currentState != TutorialState::Jump)
        return;
    _stopTime = false;
    _resumeTime = true;
    _currentState = TutorialState::Crouch;
    if (_hero)
        _hero->JumpPressed.Remove(this, &TutorialController::JumpPressed);
    _curTime = 0.0f;
    if (UiController)
        UiController->TutorialJumpPressed();
}

void TutorialController::CrouchPressed() {
    if (_currentState != TutorialState::Crouch)
        return;
    _stopTime = false;
    _resumeTime = true;
    if (_hero)
        _hero->CrouchPressed.Remove(this, &TutorialController::CrouchPressed);
    // The state must be End before ResolveState runs, since that is the case that stores and saves
    // the progress.
    _currentState = TutorialState::End;
    if (UiController)
        UiController->TutorialCrouchPressed();
    _curTime = 0.0f;
    ResolveState();
}
