#include "game/menus/FrontendFocus.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/FocusNavigator.h"
#include "game/menus/FrontendUIController.h"
#include "game/menus/LeaderbordScreen.h"
#include "game/menus/SkinChooser.h"
#include "game/menus/SkinChooserObject.h"
#include "game/menus/SkinsScreen.h"

void FrontendFocus::Start() {
    if (!navigator)
        return;
    navigator->onBack.Add(this, &FrontendFocus::Back);
    engine::Ref<SkinsScreen> screen = skinsScreen;
    engine::Ref<SkinChooser> carousel = chooser;
    engine::Ref<LeaderbordScreen> leaderbord = leaderbordScreen;
    navigator->interceptMove = [screen, carousel, leaderbord](int dx, int dy) {
        // The arrow keys, the d-pad and the stick scroll the leaderboard's rows a row at a time
        // (without rows they move the focus, to the retry button say).
        if (leaderbord && leaderbord->isShown() && leaderbord->view() == LeaderbordScreen::View::Rows &&
            dy != 0) {
            leaderbord->ScrollBy(static_cast<float>(-dy));
            return true;
        }
        if (!screen || !carousel || !screen->isShown() || dx == 0)
            return false;
        carousel->Taped(dx);
        return true;
    };
}

void FrontendFocus::OnDestroy() {
    if (navigator) {
        navigator->onBack.Remove(this, &FrontendFocus::Back);
        navigator->interceptMove = nullptr;
    }
}

void FrontendFocus::Back() {
    if (!controller || controller->currentScreen() == nullptr)
        return;
    // The comic ends through its own next and skip buttons, from play and from the settings.
    if (controller->_comicScreen && controller->_comicScreen->isShown())
        return;
    if (skinsScreen && controller->currentScreen() == skinsScreen.get() && chooser)
        chooser->TrySaveSkin();
    if (controller->currentScreen() != controller->_mainScreen.get())
        controller->GoToMainScreen();
}

void FrontendFocus::Update() {
    if (!navigator)
        return;
    engine::Button* first = runButton.get();
    if (skinsScreen && skinsScreen->isShown() && chooser && !chooser->skinObjects.empty()) {
        const auto& card = chooser->skinObjects[static_cast<std::size_t>(chooser->selectedIndex())];
        first = card && card->_confirmButton ? card->_confirmButton->GetComponent<engine::Button>() : nullptr;
    }
    navigator->firstSelected = first;
    // A new middle card (or the screen just opened): its button takes the focus.
    const int middle = skinsScreen && skinsScreen->isShown() && chooser ? chooser->selectedIndex() : -1;
    if (middle != _focusedCard && first != nullptr && first->gameObject().activeInHierarchy() &&
        first->IsInteractable()) {
        navigator->Select(first);
        _focusedCard = middle;
    } else if (middle < 0) {
        _focusedCard = -1;
    }
}
