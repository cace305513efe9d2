#pragma once

#include "engine/core/Ref.h"
#include "game/menus/UIScreen.h"

#include <functional>
#include <string>

namespace engine {
class CanvasGroup;
class GameObject;
} // namespace engine

/// A pop-up panel of the run scene that bounces in (110 % and back to 100 %) and, when closed,
/// bounces while it fades and shrinks to nothing. Presses during an animation are ignored. Every
/// tween counts real time, so it works while the game is paused.
class MainScenePopUp final : public UIScreen {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> _popUpCanvas;
    engine::Ref<engine::GameObject> _base;
    engine::Ref<engine::CanvasGroup> _canvasGroup;

    bool state() const { return isShown(); }
    bool pressed() const { return _pressed; }
    void SwitchScreen() override;
    void TurnOff();
    void HidePopUpScreen();
    void GoToFullScale(const std::string& callback);
    void GoToNormalScale();
    void GoToZeroScale();
    void ChangeCanvasGroupAlpha();
    void CanPress() { _pressed = false; }

    MainScenePopUp();

private:
    std::function<void()> Then(const std::string& operation);

    bool _pressed = false;
};
