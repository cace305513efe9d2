#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
class GameObject;
class SpriteRenderer;
} // namespace engine

class GameController;

enum class ShieldState : std::int32_t { Appear = 0, Active = 1, Hide = 2 };

/// The hero's shield bubble: grows it, keeps it for its active time, blinks it during the last
/// two seconds, shrinks it away and then reports that it is gone (ShieldDisabled). It sits on the
/// bubble object, so switching the shield off stops its work and makes the next one opaque.
/// Timing is in real seconds and stands still while the run is paused or the time scale is 0.
class ShieldController final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> _shield;
    /// Seconds a shield lasts from switch-on.
    float _activeTime = 8.0f;
    /// The bubble's picture, whose colour blinks.
    engine::Ref<engine::SpriteRenderer> _sprite;

    /// Raised once the shrinking bubble is gone (every frame until the shield is switched off).
    engine::Event<> ShieldDisabled;

    /// True starts a shield (from the grow phase, with the whole active time); false removes it
    /// at once.
    void SwitchShield(bool state);

    ShieldState currentState() const { return _currentState; }
    float currentActiveTime() const { return _currentActiveTime; }
    /// Shields started, and shields that ran their whole course (for the run report).
    int switchedOnCount() const { return _switchedOn; }
    int ranOutCount() const { return _ranOut; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    bool IsStopped();
    void FadeOut();
    void FadeIn();

    float _currentActiveTime = 0.0f;
    float _stateTime = 0.0f;
    bool _canFadeOut = true;
    ShieldState _currentState = ShieldState::Appear;
    engine::Color _fadeOutColor{1.0f, 1.0f, 1.0f, 0.3f};
    engine::Color _fadeInColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Ref<GameController> _gameController;
    int _switchedOn = 0;
    int _ranOut = 0;
    bool _disabledRaised = false;
};
