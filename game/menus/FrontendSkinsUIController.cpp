/*
 * Stores the carousel's active skin in the player's settings and saves them, but only when the
 * choice has changed.
 */
#include "game/menus/FrontendSkinsUIController.h"

#include "game/app/AppController.h"
#include "game/menus/SkinChooser.h"
#include "game/player/ProgressManager.h"

void FrontendSkinsUIController::Awake() {
    ExposeOperation("ChooseSkin", [this] { ChooseSkin(); });
}

AppController* FrontendSkinsUIController::AppCtrl() {
    // Looked up again whenever the reference is empty, so a null result is not final.
    if (!_appCtrl)
        _appCtrl = AppController::GetInstance();
    return _appCtrl.get();
}

void FrontendSkinsUIController::ChooseSkin() {
    if (!_skinChooser)
        return;
    auto& settings = Player::ProgressManager::playerData().Settings;
    const int chosen = static_cast<int>(_skinChooser->GetActiveSkin());
    if (settings.CurrentSkin == chosen)
        return;
    settings.CurrentSkin = chosen;
    Player::ProgressManager::SaveSettings();
}
