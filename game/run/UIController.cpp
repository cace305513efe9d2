#include "game/run/UIController.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/app/InitManager.h"
#include "game/character/CharacterState.h"
#include "game/run/GameController.h"
#include "game/run/Score.h"

#include <cmath>
#include <string>

void UIController::Start() {
    _gameController = GameController::GetInstance();
    _charState = CharacterState::Instance();
    if (_charState)
        _charState->PlayerDead.Add(this, &UIController::ShowRestartMenu);
    if (_initMgr)
        _initMgr->TrackReachedStartPoint.Add(this, &UIController::StartGame);
    if (_gameController)
        SetHp(_gameController->GetCurrentHp());
    _curCoinsSavesCount = 0;
}

void UIController::OnDestroy() {
    if (_charState)
        _charState->PlayerDead.Remove(this, &UIController::ShowRestartMenu);
    if (_initMgr)
        _initMgr->TrackReachedStartPoint.Remove(this, &UIController::StartGame);
}

void UIController::StartGame() {
    // The ride raises its event on every frame past the mark: only the first one counts.
    if (_initMgr)
        _initMgr->TrackReachedStartPoint.Remove(this, &UIController::StartGame);
    if (Controls)
        Controls->SetActive(true);
    if (auto* gc = GameController::GetInstance())
        gc->SetGameStarted();
}

void UIController::SetScore(double val) {
    if (ScoreUI)
        ScoreUI->SetScore(val);
}

void UIController::SetHp(float val) {
    if (val < 0.0f || !HpLeft)
        return;
    HpLeft->SetText(std::to_string(static_cast<int>(std::floor(val))));
}

void UIController::ShowRestartMenu() {
    if (Controls)
        Controls->SetActive(false);
    // The save-me offer comes in front of this once it exists; until then the run ends here.
    _runEnded = true;
    SaveNewPlayerInfo.Invoke();
}
