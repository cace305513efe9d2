/*
 * Keeps and prints a run's figures, switches the result panel and exposes by name the operation
 * that allows continuing.
 */
#include "game/run/ResultScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

#include <string>

ResultScreen::ResultScreen() {
    ExposeOperation("CanPressContinue", [this] { CanPressContinue(); });
}

void ResultScreen::ShowNewData(const ResultScreenInfo& info) {
    // The whole struct is kept even when a text is missing, so shown() returns all the figures
    // last passed in.
    _shown = info;
    if (_bestScoreText)
        _bestScoreText->SetText("Best Score " + std::to_string(info.BestScore));
    if (_currentScore)
        _currentScore->SetText(std::to_string(info.CurrentScore));
    if (_currentCoins)
        _currentCoins->SetText(std::to_string(info.CurrentCoins));
}

void ResultScreen::SwitchScreen() {
    _state = !_state;
    if (_screen)
        _screen->SetActive(_state);
    if (_screenAnimator)
        _screenAnimator->SetTrigger("showScreen");
}
