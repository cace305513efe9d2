/*
 * Answers the save-me offer and the result screen by timer, taking the offer first when both are
 * open.
 */
#include "game/run/RunFlowAutoplay.h"

#include "engine/core/Time.h"
#include "game/player/ProgressManager.h"
#include "game/run/ResultScreen.h"
#include "game/run/SaveMeScreen.h"
#include "game/run/UIController.h"

void RunFlowAutoplay::Update() {
    if (!_ui)
        return;
    const float dt = engine::Time::unscaledDeltaTime();
    if (_saveMe && _saveMe->state()) {
        _saveMeShownFor += dt;
        if (_saveMeShownFor < readTime)
            return;
        // After readTime this is tested anew each frame the offer stays open: coins first, then
        // one video try, then skipping as soon as the animation allows it.
        if (Player::ProgressManager::playerData().Currencies.Coins >= _ui->GetSaveMePrice()) {
            _ui->SaveMeCoins();
        } else if (!_saveMe->adSaveUsed() && !_triedVideo) {
            // Once per death: a video that cannot be shown leaves the offer open.
            _triedVideo = true;
            _ui->SaveMeAdv();
        } else if (_saveMe->canContinue()) {
            _saveMe->SkipSaving();
        }
        return;
    }
    _saveMeShownFor = 0.0f;
    _triedVideo = false;
    if (_result && _result->state()) {
        _resultShownFor += dt;
        // Time alone is not enough: CanContinue has to be set too.
        if (_resultShownFor >= readTime && _result->CanContinue)
            _ui->GoBackToMenu();
        return;
    }
    _resultShownFor = 0.0f;
}
