/*
 * Runs the save-me offer from opening to its end. SwitchScreen shows the hero figure, listens to
 * the slider and starts its countdown; the next call undoes this and resets the bar. The offer
 * ends unsaved through SkipSaving or SaveTimeUp, which both raise TimeUp and then close the
 * screen. The used-up video save has no flag of its own: it is the active state of the _adSaveMe
 * cover.
 */
#include "game/run/SaveMeScreen.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Armature.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/player/ProgressManager.h"
#include "game/run/SaveMeSlider.h"

#include <string>

using Player::ProgressManager;

SaveMeScreen::SaveMeScreen() {
    // The show animation allows skipping once the offer has been seen.
    ExposeOperation("CanPressContinue", [this] { CanPressContinue(); });
    ExposeOperation("SkipSaving", [this] { SkipSaving(); });
}

bool SaveMeScreen::adSaveUsed() const { return _adSaveMe && _adSaveMe->activeSelf(); }

// Refused only when neither way is left: at a price of 100, a balance of 50 passes while the video
// is unused, and a balance of 100 passes either way.
bool SaveMeScreen::CanShowSaveMeScreen(int amount) const {
    return !(ProgressManager::playerData().Currencies.Coins < amount && adSaveUsed());
}

void SaveMeScreen::CheckCoinsSaveMeButton(int amount) {
    if (_textCoinsSaveMe)
        _textCoinsSaveMe->SetText(std::to_string(amount));
    const bool affordable = ProgressManager::playerData().Currencies.Coins >= amount;
    // The cover comes off again for a later death that the balance covers.
    if (_coinsSaveMe)
        _coinsSaveMe->SetActive(!affordable);
    if (_coinsSaveMeTrigger)
        _coinsSaveMeTrigger->SetInteractable(affordable);
}

void SaveMeScreen::AdSaved() {
    if (_adSaveMe)
        _adSaveMe->SetActive(true);
    if (_adSaveMeTrigger)
        _adSaveMeTrigger->SetInteractable(false);
}

void SaveMeScreen::SwitchScreen() {
    _state = !_state;
    ResolveSkin(static_cast<ZorvGames::InnerPlayer::CharacterSkin>(
                    ProgressManager::playerData().Settings.CurrentSkin),
                _state);
    if (_zezud)
        _zezud->SetActive(_state);
    if (_saveMe)
        _saveMe->SetActive(_state);
    if (_screenAnimator)
        _screenAnimator->SetEnabled(_state);
    if (_state) {
        if (_slider)
            _slider->OnSliderValueZero.Add(this, &SaveMeScreen::SaveTimeUp);
        // Cleared before the trigger, so each offer has to wait for its own show animation before
        // skipping works.
        _canContinue = false;
        if (_screenAnimator)
            _screenAnimator->SetTrigger("showScreen");
        if (_slider)
            _slider->StartSaveMeCountDown();
    } else {
        if (_slider) {
            _slider->OnSliderValueZero.Remove(this, &SaveMeScreen::SaveTimeUp);
            _slider->ResetSlider();
        }
    }
}

void SaveMeScreen::SkipSaving() {
    if (!_canContinue || !_state)
        return;
    if (_slider) {
        // The clock is stopped first so that running out of time cannot end the same offer a
        // second time.
        _slider->StopSlider();
        _slider->OnSliderValueZero.Remove(this, &SaveMeScreen::SaveTimeUp);
    }
    TimeUp.Invoke();
    SwitchScreen();
}

void SaveMeScreen::SaveTimeUp() {
    // Unlike SkipSaving, this does not ask for _canContinue: time running out ends the offer
    // either way.
    if (!_state)
        return;
    TimeUp.Invoke();
    SwitchScreen();
}

void SaveMeScreen::SetPause(bool state) {
    if (_slider)
        _slider->SetPause(state);
}

void SaveMeScreen::ResolveSkin(ZorvGames::InnerPlayer::CharacterSkin skin, bool state) {
    for (SkinFigure& figure : _kittens) {
        if (!figure.Armature)
            continue;
        engine::GameObject& go = figure.Armature->gameObject();
        if (state && figure.Skin == skin) {
            go.SetActive(true);
            figure.Armature->Play("Save_me", -1);
            StartRoutine(FixSkin(figure.Armature));
        } else {
            go.SetActive(false);
        }
    }
}

// The reference is taken by value to last across the waits, and is tested after each one because
// the figure may be gone by then.
engine::Routine SaveMeScreen::FixSkin(engine::Ref<engine::Armature> figure) {
    co_await engine::NextFrame{};
    if (figure)
        figure->SetZSpacing(1.0f);
    co_await engine::NextFrame{};
    if (figure)
        figure->SetSortingOrder(5);
}
