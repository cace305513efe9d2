/*
 * Activates the figures whose skin equals the worn one, deactivates the others and passes the
 * active figure's armature to the main screen. OnEnable does nothing until Start has made the
 * first pass. If no figure matches, the main screen keeps its previous armature.
 */
#include "game/menus/MainMenuSkinChanger.h"

#include "engine/core/GameObject.h"
#include "game/menus/MainScreen.h"
#include "game/menus/SkinObject.h"
#include "game/player/ProgressManager.h"

void MainMenuSkinChanger::Start() {
    SetSkin();
    _onEnablePermision = true;
}

void MainMenuSkinChanger::OnEnable() {
    if (_onEnablePermision)
        SetSkin();
}

void MainMenuSkinChanger::SetSkin() {
    const int worn = Player::ProgressManager::playerData().Settings.CurrentSkin;
    for (const auto& entry : CatSkins) {
        if (!entry)
            continue;
        const bool on = static_cast<int>(entry->Skin) == worn;
        entry->gameObject().SetActive(on);
        if (on && _mainScreen)
            _mainScreen->SetZezudArmature(entry->GetArmature());
    }
}
