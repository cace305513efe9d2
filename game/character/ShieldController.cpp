/*
 * Moves the bubble through grow, hold and shrink, one step a frame, with _currentActiveTime
 * counting the shield down and _stateTime timing the two moving phases. SwitchShield refills the
 * active time and goes back to Appear; Update does the rest and raises ShieldDisabled when the
 * shrink ends. The blink runs beside the phases, _canFadeOut choosing between FadeOut and FadeIn,
 * and OnDisable puts it back to its start.
 */
#include "game/character/ShieldController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/run/GameController.h"

namespace {
constexpr float kBlinkTime = 2.0f;    // the last seconds of a shield, in which it blinks
constexpr float kActiveScale = 0.49f; // the grown bubble's scale
constexpr float kGoneScale = 0.01f;
constexpr float kBlinkSpeed = 10.0f;
// These limits stand just inside the target alphas 0.3 and 1: a repeated Lerp creeps toward its
// target and may not reach it, which would leave the blink stuck in one direction.
constexpr float kFadedAlpha = 0.31f;
constexpr float kShownAlpha = 0.95f;
} // namespace

void ShieldController::Start() { _currentActiveTime = _activeTime; }

void ShieldController::SwitchShield(bool state) {
    if (state) {
        _currentState = ShieldState::Appear;
        _currentActiveTime = _activeTime;
        _disabledRaised = false;
        ++_switchedOn;
    }
    // The grow phase goes on from _stateTime: a bubble switched off while it grew or shrank
    // starts the next shield from that size.
    if (_shield)
        _shield->SetActive(state);
}

bool ShieldController::IsStopped() {
    if (!_gameController)
        _gameController = GameController::GetInstance();
    return (_gameController && _gameController->IsGamePaused()) || engine::Time::timeScale() == 0.0f;
}

void ShieldController::FadeOut() {
    // Toward the faded colour by game time, back by real time.
    const engine::Color c =
        engine::Color::Lerp(_sprite->color(), _fadeOutColor, kBlinkSpeed * engine::Time::deltaTime());
    _sprite->SetColor(c);
    if (c.a <= kFadedAlpha)
        _canFadeOut = false;
}

void ShieldController::FadeIn() {
    const engine::Color c =
        engine::Color::Lerp(_sprite->color(), _fadeInColor, kBlinkSpeed * engine::Time::unscaledDeltaTime());
    _sprite->SetColor(c);
    if (c.a >= kShownAlpha)
        _canFadeOut = true;
}

void ShieldController::Update() {
    if (IsStopped())
        return;
    const float dt = engine::Time::unscaledDeltaTime();
    if (_currentActiveTime > 0.0f)
        _currentActiveTime -= dt;
    if (_currentActiveTime <= kBlinkTime && _sprite) {
        if (_canFadeOut)
            FadeOut();
        else
            FadeIn();
    }
    engine::Transform& t = transform();
    if (_currentState != ShieldState::Active) {
        _stateTime += dt;
        if (_currentState == ShieldState::Appear) {
            // While growing, the scale is the phase time itself: from a _stateTime of 0, scale
            // 0.49 takes about 0.49 seconds.
            t.SetLocalScale({_stateTime, _stateTime, 0.0f});
            if (t.localScale().x >= kActiveScale) {
                _currentState = ShieldState::Active;
                _stateTime = 0.0f;
            }
        } else {
            // Shrinks faster and faster.
            t.SetLocalScale(t.localScale() - engine::Vector3{_stateTime * 0.2f, _stateTime * 0.2f, 0.0f});
            // At 60 frames a second a bubble of scale 0.5 loses 1/300 in the first frame, 2/300 in
            // the second and so on, and passes this limit in the 17th.
            if (t.localScale().x <= kGoneScale) {
                if (!_disabledRaised)
                    ++_ranOut;
                // Set before the event, so that a handler calling SwitchShield(true) can clear it
                // for the next shield.
                _disabledRaised = true;
                ShieldDisabled.Invoke();
            }
        }
    }
    if (_currentActiveTime <= 0.0f && _currentState != ShieldState::Hide)
        _currentState = ShieldState::Hide;
}

void ShieldController::OnDisable() {
    _canFadeOut = true;
    if (_sprite)
        _sprite->SetColor(_fadeInColor);
}
