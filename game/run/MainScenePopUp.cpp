/*
 * Runs a pop-up's open and close animations as chains of scale tweens, each naming the operation
 * that follows it. Opening goes SwitchScreen, GoToFullScale, GoToNormalScale, CanPress; closing
 * goes TurnOff, GoToFullScale, GoToZeroScale, HidePopUpScreen, with the alpha fade running
 * alongside. _pressed is set when a chain starts and cleared at its last step, so a press in
 * between is dropped.
 */
#include "game/run/MainScenePopUp.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"

using engine::Tween;
using engine::TweenArgs;

// The name is copied into the callback, which outlives the caller's string, and must match one
// registered in the constructor.
std::function<void()> MainScenePopUp::Then(const std::string& operation) {
    // Held as a reference: a pop-up destroyed mid-tween takes no call.
    return [self = engine::Ref<MainScenePopUp>(this), operation] {
        if (self)
            self->CallOperation(operation);
    };
}

MainScenePopUp::MainScenePopUp() {
    ExposeOperation("SwitchScreen", [this] { SwitchScreen(); });
    ExposeOperation("TurnOff", [this] { TurnOff(); });
    ExposeOperation("GoToNormalScale", [this] { GoToNormalScale(); });
    ExposeOperation("GoToZeroScale", [this] { GoToZeroScale(); });
    ExposeOperation("HidePopUpScreen", [this] { HidePopUpScreen(); });
    ExposeOperation("CanPress", [this] { CanPress(); });
}

void MainScenePopUp::SwitchScreen() {
    if (_pressed)
        return;
    _state = !_state;
    // The canvas is switched before GoToFullScale runs, because that method reads its active state
    // to choose the tween time.
    if (_popUpCanvas)
        _popUpCanvas->SetActive(_state);
    if (_state) {
        _pressed = true;
        GoToFullScale("GoToNormalScale");
        // The last close faded the group to 0, so opening sets it back to 1.
        if (_canvasGroup)
            _canvasGroup->SetAlpha(1.0f);
    }
}

void MainScenePopUp::GoToFullScale(const std::string& callback) {
    if (!_base)
        return;
    // A pop-up already on show takes 0.15 s to swell, so closing lasts 0.15 + 0.25 = 0.4 s in all
    // and the 0.3 s fade ends before the shrink does.
    const bool shown = _popUpCanvas && _popUpCanvas->activeInHierarchy();
    Tween::ScaleTo(*_base, TweenArgs{{"name", _base->name() + "_fullScale"},
                                     {"scale", engine::Vector3{1.1f, 1.1f, 1.0f}},
                                     {"time", shown ? 0.15f : 0.25f},
                                     {"ignoretimescale", true},
                                     {"oncomplete", Then(callback)}});
}

void MainScenePopUp::GoToNormalScale() {
    if (!_base)
        return;
    Tween::ScaleTo(*_base, TweenArgs{{"name", _base->name() + "_normalScale"},
                                     {"scale", engine::Vector3{1.0f, 1.0f, 1.0f}},
                                     {"time", 0.25f},
                                     {"ignoretimescale", true},
                                     {"oncomplete", Then("CanPress")}});
}

void MainScenePopUp::TurnOff() {
    if (_pressed || !_state)
        return;
    _pressed = true;
    GoToFullScale("GoToZeroScale");
    ChangeCanvasGroupAlpha();
}

void MainScenePopUp::ChangeCanvasGroupAlpha() {
    if (!_base)
        return;
    engine::Ref<engine::CanvasGroup> group = _canvasGroup;
    Tween::ValueTo(*_base, TweenArgs{{"name", _base->name() + "_zeroAlpha"},
                                     {"from", 1},
                                     {"to", 0},
                                     {"time", 0.3f},
                                     {"ignoretimescale", true},
                                     {"onupdate", std::function<void(float)>([group](float v) {
                                          if (group)
                                              group->SetAlpha(v);
                                      })}});
}

void MainScenePopUp::GoToZeroScale() {
    if (!_base)
        return;
    Tween::ScaleTo(*_base, TweenArgs{{"name", _base->name() + "_zeroScale"},
                                     {"scale", engine::Vector3{0.0f, 0.0f, 1.0f}},
                                     {"time", 0.25f},
                                     {"ignoretimescale", true},
                                     {"oncomplete", Then("HidePopUpScreen")}});
}

void MainScenePopUp::HidePopUpScreen() {
    // Cleared first, since SwitchScreen returns at once while _pressed is set. At the end of a
    // close _state is still true, so the toggle makes it false and hides the canvas.
    _pressed = false;
    SwitchScreen();
}
