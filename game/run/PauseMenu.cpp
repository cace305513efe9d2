/*
 * Opens and closes the pause panel and flips the music and effects switches. The shown face of a
 * pair is the switch's state: a press swaps the faces, then passes the result to the volume group
 * and the player's settings. Start goes the other way and sets the faces from the settings,
 * without touching the volumes.
 */
#include "game/run/PauseMenu.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/player/ProgressManager.h"

using Player::ProgressManager;
using Zorv::Audio::SoundsAndMusicHolder;

namespace {

bool Shown(const engine::Ref<engine::GameObject>& face) { return face && face->activeSelf(); }

void Show(const engine::Ref<engine::GameObject>& face, bool shown) {
    if (face)
        face->SetActive(shown);
}

} // namespace

PauseMenu::PauseMenu() {
    ExposeOperation("SwitchMusic", [this] { SwitchMusic(); });
    ExposeOperation("SwitchSounds", [this] { SwitchSounds(); });
}

void PauseMenu::Start() { SetSettings(); }

void PauseMenu::SetSettings() {
    const auto& settings = ProgressManager::playerData().Settings;
    Show(_musicOn, settings.MusicOn);
    Show(_musicOff, !settings.MusicOn);
    Show(_soundsOn, settings.SoundsOn);
    Show(_soundsOff, !settings.SoundsOn);
}

void PauseMenu::SwitchScreen() {
    _state = !_state;
    if (_pauseUi)
        _pauseUi->SetActive(_state);
    // A sequence still under way from the last toggle would go on setting the old value.
    StopAllRoutines();
    StartRoutine(ShowButtons());
}

engine::Routine PauseMenu::ShowButtons() {
    // Copied: the list stays the scene's, and the routine outlives this call.
    const std::vector<engine::Ref<engine::Animator>> buttons = _buttonAnimators;
    const bool show = _state;
    for (const auto& button : buttons) {
        if (button)
            button->SetBool("show", show);
        // The wait also follows a missing button, so three entries take their turns at about 0,
        // 0.15 and 0.3 s whether or not all exist.
        co_await engine::WaitForSecondsRealtime{0.15f};
    }
}

void PauseMenu::SwitchMusic() {
    Show(_musicOn, !Shown(_musicOn));
    // Reads the face just changed: if On was shown, it is hidden by now, so Off is shown, the
    // volume goes to 0 and MusicOn becomes false.
    Show(_musicOff, !Shown(_musicOn));
    SetMusic(Shown(_musicOn));
    ProgressManager::playerData().Settings.MusicOn = Shown(_musicOn);
}

void PauseMenu::SwitchSounds() {
    Show(_soundsOn, !Shown(_soundsOn));
    Show(_soundsOff, !Shown(_soundsOn));
    SetSounds(Shown(_soundsOn));
    ProgressManager::playerData().Settings.SoundsOn = Shown(_soundsOn);
}

void PauseMenu::SetMusic(bool state) { SoundsAndMusicHolder::SetVolumeOnGroup("Music", state ? 1.0f : 0.0f); }

void PauseMenu::SetSounds(bool state) { SoundsAndMusicHolder::SetVolumeOnGroup("SFX", state ? 1.0f : 0.0f); }
