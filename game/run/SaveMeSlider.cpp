/*
 * Shrinks the save-me time bar and raises OnSliderValueZero at the end, one countdown at a time.
 */
#include "game/run/SaveMeSlider.h"

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

void SaveMeSlider::Start() { Measure(); }

void SaveMeSlider::Measure() {
    if (_measured || !MaskSlider)
        return;
    // Measured once only, as the countdown changes the width. A missing mask leaves the flag
    // unset, so a later call tries again.
    _measured = true;
    maxSliderValue = MaskSlider->sizeDelta().x;
    minSliderValue = std::fabs(MaskSlider->anchoredPosition().x);
}

void SaveMeSlider::StartSaveMeCountDown() {
    Measure();
    StopAllRoutines();
    _countDown = StartRoutine(CountDown());
}

void SaveMeSlider::StopSlider() {
    if (_countDown)
        StopRoutine(_countDown);
    _countDown = {};
}

void SaveMeSlider::ResetSlider() {
    Measure();
    StopAllRoutines();
    _countDown = {};
    if (MaskSlider)
        MaskSlider->SetSizeDelta({maxSliderValue, MaskSlider->sizeDelta().y});
}

void SaveMeSlider::SetValue(float amount) {
    // With minSliderValue 100, amount 1 gives a width of 200, 0.4 gives 140 and 0 gives 100.
    if (MaskSlider)
        MaskSlider->SetSizeDelta({minSliderValue + minSliderValue * amount, MaskSlider->sizeDelta().y});
}

engine::Routine SaveMeSlider::CountDown() {
    float t = 0.0f;
    for (;;) {
        // Tested before the division below, so a _decreaseTime of 0 ends at once.
        if (t >= _decreaseTime) {
            _countDown = {};
            OnSliderValueZero.Invoke();
            co_return;
        }
        // A video plays: the clock stands still (looked at again every 0.2 s of real time).
        while (_paused)
            co_await engine::WaitForSecondsRealtime{0.2f};
        // Only the current frame's time is added, so the time spent paused does not count.
        t += engine::Time::unscaledDeltaTime();
        SetValue(1.0f - t / _decreaseTime);
        co_await engine::NextFrame{};
    }
}
