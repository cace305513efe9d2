#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class RectTransform;
}

/// The save-me offer's time bar: the mask's width runs from twice its resting width down to the
/// resting width over _decreaseTime seconds of real time, then OnSliderValueZero is raised. The
/// resting part sits under the bar's clock badge, so the player sees the bar run out.
class SaveMeSlider final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::RectTransform> MaskSlider;
    /// Seconds the offer lasts (real time, not counting pauses).
    float _decreaseTime = 5.0f;

    float maxSliderValue = 0.0f;
    float minSliderValue = 0.0f;

    /// The time has run out.
    engine::Event<> OnSliderValueZero;

    void StartSaveMeCountDown();
    void StopSlider();
    void ResetSlider();
    /// amount 1: the full bar (twice minSliderValue); 0: the resting width.
    void SetValue(float amount);
    void SetPause(bool state) { _paused = state; }
    bool paused() const { return _paused; }
    bool running() const { return static_cast<bool>(_countDown); }

    void Start() override;

private:
    /// Takes the mask's geometry once (the screen may open before this component first runs).
    void Measure();
    engine::Routine CountDown();

    engine::RoutineHandle _countDown;
    bool _paused = false;
    bool _measured = false;
};
