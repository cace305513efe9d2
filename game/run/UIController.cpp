#include "game/run/UIController.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/app/InitManager.h"
#include "game/character/CharacterState.h"
#include "game/run/BoostSlider.h"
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

void UIController::AddBoostMeterValue() {
    if (BoostSlider)
        BoostSlider->Fill();
}

engine::Vector2 UIController::GetBoostSliderPosition() const {
    if (!BoostSlider)
        return {};
    const auto* rect = BoostSlider->gameObject().GetComponent<engine::RectTransform>();
    const engine::Camera* camera = engine::Camera::main();
    if (rect == nullptr || camera == nullptr) {
        const engine::Vector3 p = BoostSlider->transform().position();
        return {p.x, p.y};
    }
    const engine::Rect r = rect->screenRect();
    const engine::Vector3 w = camera->ScreenToWorldPoint({r.center().x, r.center().y, 10.0f});
    return {w.x, w.y};
}
