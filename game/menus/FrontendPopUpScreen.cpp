/*
 * Takes the menu pop-up through showing, closing and the press-and-hold of the logo. A purchase
 * result or the about panel sets the flag that lets it close; the hide animation then ends in
 * TurnOffPopUpObjects, which resets the parts, clears the flag and raises the closed event. A
 * press starts a frame timer that opens the about panel when it runs out, while an earlier release
 * cancels it and opens the maker's page.
 */
#include "game/menus/FrontendPopUpScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/net/Links.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/Text.h"
#include "game/remote_config/GameData.h"

using Services::RemoteConfigs::GameData;

void FrontendPopUpScreen::Awake() {
    ExposeOperation("HidePopUp", [this] { HidePopUp(); });
    ExposeOperation("ShowButton", [this] { ShowButton(); });
    ExposeOperation("TurnOffPopUpObjects", [this] { TurnOffPopUpObjects(); });
    ExposeOperation("StartTimerTillAbout", [this] { StartTimerTillAbout(); });
    ExposeOperation("StopTimerTillAbout", [this] { StopTimerTillAbout(); });
    ExposeOperation("GoToZorv", [this] { GoToZorv(); });
    ExposeOperation("OnClickRateUs", [this] { OnClickRateUs(); });
    ExposeOperation("ShowAboutUi", [this] { ShowAboutUi(); });
}

void FrontendPopUpScreen::SwitchScreen() {
    _state = !_state;
    if (_screenCanvas)
        _screenCanvas->SetEnabled(_state);
    if (_navigator)
        _navigator->SetEnabled(_state);
}

void FrontendPopUpScreen::SwitchProcessing(bool state) {
    if (_shopUi)
        _shopUi->SetActive(state);
    if (_processing)
        _processing->SetActive(state);
    // Only the first call starts the loop; one more for each call would leave several routines
    // writing the same text.
    if (!_dotsRunning) {
        _dotsRunning = true;
        StartRoutine(ShowDots());
    }
}

engine::Routine FrontendPopUpScreen::ShowDots() {
    // One entry a second of real time, wrapping round, for the pop-up's whole life.
    for (std::size_t i = 0;; ++i) {
        // Checked on each pass before the modulo, which would divide by zero on an empty list.
        // With three entries, i = 4 shows entry 1.
        if (_dotsText.empty())
            co_return;
        if (_dots)
            _dots->SetText(_dotsText[i % _dotsText.size()]);
        co_await engine::WaitForSecondsRealtime{1.0f};
    }
}

void FrontendPopUpScreen::PlayAppearAnim() {
    if (_animator)
        _animator->SetTrigger("appear");
}

void FrontendPopUpScreen::ShowButton() {
    if (_animator)
        _animator->SetTrigger("showButton");
    // Undoes the zero scale that TurnOffPopUpObjects leaves on the button.
    if (_okButton)
        _okButton->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

void FrontendPopUpScreen::OnPurchaseResult(bool result, int amount) {
    if (_processing)
        _processing->SetActive(false);
    if (result && _purchaseSuccess) {
        std::string text = SUCCESS_TEXT;
        // SUCCESS_TEXT must keep its placeholder: without it find returns npos and replace throws.
        // An amount of 50 puts "50" between the colour tags.
        text.replace(text.find("{0}"), 3, std::to_string(amount));
        _purchaseSuccess->SetText(std::move(text));
        _purchaseSuccess->SetEnabled(true);
    } else if (!result && _purchaseFailed) {
        _purchaseFailed->SetEnabled(true);
    }
    ShowButton();
    _canClose = true;
}

void FrontendPopUpScreen::HidePopUp() {
    if (!_canClose)
        return;
    // With an animator the objects stay until the animation's end calls TurnOffPopUpObjects;
    // without one nothing else would make that call.
    if (_animator)
        _animator->SetTrigger("hide");
    else
        TurnOffPopUpObjects();
}

void FrontendPopUpScreen::TurnOffPopUpObjects() {
    if (!_state)
        return; // the hide animation's end arrives once per close
    if (_processing)
        _processing->SetActive(false);
    if (_purchaseSuccess)
        _purchaseSuccess->SetEnabled(false);
    if (_purchaseFailed)
        _purchaseFailed->SetEnabled(false);
    if (_shopUi)
        _shopUi->SetActive(false);
    if (_aboutUi)
        _aboutUi->SetActive(false);
    if (_okButton)
        _okButton->transform().SetLocalScale({0.0f, 0.0f, 0.0f});
    _canClose = false;
    SwitchScreen();
    // Raised last, so listeners find the pop-up already hidden and reset.
    PopTurnedOff.Invoke();
}

void FrontendPopUpScreen::StartTimerTillAbout() {
    // A second press without a release replaces the timer, as two routines would both advance
    // _curTime and halve the hold.
    if (_holding)
        StopRoutine(_aboutCoroutine);
    _holding = true;
    _curTime = 0.0f;
    _aboutCoroutine = StartRoutine(TimerTillAbout());
}

engine::Routine FrontendPopUpScreen::TimerTillAbout() {
    while (_curTime < _holdingTime) {
        co_await engine::NextFrame{};
        _curTime += engine::Time::deltaTime();
    }
    // Cleared before the panel opens, so the release that follows finds no hold and does not open
    // the maker's page as well.
    _holding = false;
    ShowAboutUi();
}

void FrontendPopUpScreen::StopTimerTillAbout() {
    if (!_holding)
        return; // after a full hold the panel is open and nothing more happens
    _holding = false;
    StopRoutine(_aboutCoroutine);
    // With the default of 3 seconds, a release at 1.2 opens the page.
    if (_curTime < _holdingTime)
        GoToZorv();
}

void FrontendPopUpScreen::ShowAboutUi() {
    // SwitchScreen is a toggle, so calling it on a pop-up that already shows would hide it.
    if (!_state)
        SwitchScreen();
    if (_aboutUi)
        _aboutUi->SetActive(true);
    PlayAppearAnim();
    // The close button comes with the panel (its own pop would cut the panel's appearance short).
    if (_okButton)
        _okButton->transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    _canClose = true;
}

std::string FrontendPopUpScreen::MakerPageUrl() {
    return "https://" + GameData::HostSetting(MAKER_HOST_SETTING, DEFAULT_MAKER_HOST) + "/";
}

void FrontendPopUpScreen::GoToZorv() { (void)engine::Links::OpenURL(MakerPageUrl()); }

void FrontendPopUpScreen::OnClickRateUs() {
    if (engine::Links::OpenURL(STORE_APP_LINK).ok())
        return;
    (void)engine::Links::OpenURL(GameData::DefaultStoreUrl());
}
