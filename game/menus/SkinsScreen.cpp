/*
 * Flips the screen's shown state, then hands the new value to the canvas and to each set card,
 * whose armature is switched before the card resolves itself.
 */
#include "game/menus/SkinsScreen.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "game/app/AppController.h"
#include "game/menus/SkinChooserObject.h"

void SkinsScreen::Start() { _appController = AppController::GetInstance(); }

bool SkinsScreen::CanvasIsActive() const { return _skinsUI && _skinsUI->enabled(); }

void SkinsScreen::SwitchScreen() {
    _state = !_state;
    if (_skinsUI)
        _skinsUI->SetEnabled(_state);
    // Fires on showing only, once the canvas is on.
    if (_state && _screenAnimator)
        _screenAnimator->SetTrigger("InitScreen");
    for (const auto& card : _skins) {
        if (!card)
            continue;
        card->SwitchArmature(_state);
        card->SelfResolve();
    }
}
