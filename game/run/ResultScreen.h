#pragma once

#include "engine/core/Ref.h"
#include "game/menus/UIScreen.h"
#include "game/run/ResultScreenInfo.h"

namespace engine {
class Animator;
class GameObject;
class Text;
} // namespace engine

/// The result of a finished run: score, best score and the coin balance. The show animation
/// allows continuing (CanPressContinue) once the figures have come in.
class ResultScreen final : public UIScreen {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> _screen;
    engine::Ref<engine::Animator> _screenAnimator;
    engine::Ref<engine::Text> _bestScoreText, _currentScore, _currentCoins;
    bool CanContinue = false;

    bool state() const { return isShown(); }
    void ShowNewData(const ResultScreenInfo& info);
    void SwitchScreen() override;
    void CanPressContinue() { CanContinue = true; }
    /// The figures last shown.
    const ResultScreenInfo& shown() const { return _shown; }

    ResultScreen();

private:
    ResultScreenInfo _shown;
};
