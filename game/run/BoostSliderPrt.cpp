#include "game/run/BoostSliderPrt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/run/GameController.h"

#include <algorithm>

BoostSliderPrt::BoostSliderPrt() {
    // The meter's manager listens to the part it fills or drains, one part after the other; made
    // with the part, so that the first boost of a run adds its listeners without allocating.
    OnFillEnded.Reserve(1);
    OnUnfillEnded.Reserve(1);
}

engine::RoutineHandle BoostSliderPrt::StartFill(float time) {
    _fill = StartRoutine(FillBar(time));
    return _fill;
}

engine::RoutineHandle BoostSliderPrt::StartUnfill(float time) { return StartRoutine(UnfillBar(time)); }

void BoostSliderPrt::Fill() {
    if (_fill)
        StopRoutine(_fill);
    _fill = {};
    SetWidth(_maxMaskValue);
}

void BoostSliderPrt::FastUnfill() { SetWidth(_minMaskValue); }

float BoostSliderPrt::maskWidth() const { return _mask ? _mask->sizeDelta().x : _minMaskValue; }

void BoostSliderPrt::SetWidth(float width) {
    if (!_mask)
        return;
    // The last frame of a routine may step past the end: the mask never leaves its range.
    width = std::clamp(width, std::min(_minMaskValue, _maxMaskValue), std::max(_minMaskValue, _maxMaskValue));
    _mask->SetSizeDelta({width, _mask->sizeDelta().y});
    // An empty part shows no bar at all: a clip box of no width still rounds to a pixel or two
    // on screen.
    const bool shown = width > 0.5f;
    if (_mask->gameObject().activeSelf() != shown)
        _mask->gameObject().SetActive(shown);
}

engine::Routine BoostSliderPrt::FillBar(float time) {
    float t = 0.0f;
    while (t < time) {
        t += engine::Time::unscaledDeltaTime();
        SetWidth(_minMaskValue + (_maxMaskValue - _minMaskValue) * t / time);
        co_await engine::NextFrame{};
    }
    _fill = {};
    OnFillEnded.Invoke();
}

engine::Routine BoostSliderPrt::UnfillBar(float time) {
    float t = 0.0f;
    for (;;) {
        if (t > time) {
            OnUnfillEnded.Invoke();
            co_return;
        }
        const GameController* gc = GameController::GetInstance();
        if ((gc != nullptr && gc->IsGamePaused()) || engine::Time::timeScale() == 0.0f) {
            // The drain clock stands still while the run is paused.
            co_await engine::WaitForSeconds{0.1f};
            continue;
        }
        t += engine::Time::unscaledDeltaTime();
        SetWidth(_maxMaskValue - (_maxMaskValue - _minMaskValue) * t / time);
        co_await engine::NextFrame{};
    }
}
