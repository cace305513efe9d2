/*
 * Links two switches to the player's stored settings and to the volumes of two mixer groups. The
 * first enabling copies the stored values to the switches and the mixer, then listens for changes.
 * A change is heard at once and written to the settings in memory, but only marked for saving;
 * closing the screen does the actual save.
 */
#include "game/menus/SettingScreen.h"

#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"
#include "game/menus/FrontendToggleButton.h"
#include "game/player/ProgressManager.h"

using Player::ProgressManager;
using Zorv::Audio::SoundsAndMusicHolder;

void SettingScreen::Awake() {
    ExposeOperation("SaveSettings", [this] { SaveSettings(); });
    ExposeOperation("PlayPopSound", [this] { PlayPopSound(); });
}

void SettingScreen::OnEnable() {
    // Set up only once, which is why the subscriptions are removed in OnDestroy and not on
    // disabling.
    if (_started)
        return;
    _started = true;
    // Done before subscribing, so that putting the stored states on the switches cannot count as a
    // change by the player.
    SetToggles();
    if (_musicToggle)
        _musicToggle->StateChanged.Add(this, &SettingScreen::SaveMusicSettings);
    if (_soundsToggle)
        _soundsToggle->StateChanged.Add(this, &SettingScreen::SaveSoundSettings);
}

void SettingScreen::OnDestroy() {
    if (_musicToggle)
        _musicToggle->StateChanged.Remove(this, &SettingScreen::SaveMusicSettings);
    if (_soundsToggle)
        _soundsToggle->StateChanged.Remove(this, &SettingScreen::SaveSoundSettings);
}

void SettingScreen::SetToggles() {
    const auto& settings = ProgressManager::playerData().Settings;
    if (_musicToggle) {
        _musicToggle->currentState = settings.MusicOn;
        _musicToggle->SetState(settings.MusicOn);
    }
    if (_soundsToggle) {
        _soundsToggle->currentState = settings.SoundsOn;
        _soundsToggle->SetState(settings.SoundsOn);
    }
    // The mixer follows the switch where the scene has one, otherwise the stored value.
    SetSounds(_soundsToggle ? _soundsToggle->currentState : settings.SoundsOn);
    SetMusic(_musicToggle ? _musicToggle->currentState : settings.MusicOn);
}

void SettingScreen::SetMusic(bool state) {
    SoundsAndMusicHolder::SetVolumeOnGroup(MUSIC_GROUP, state ? 1.0f : 0.0f);
}

void SettingScreen::SetSounds(bool state) {
    SoundsAndMusicHolder::SetVolumeOnGroup(SFX_GROUP, state ? 1.0f : 0.0f);
}

void SettingScreen::SaveMusicSettings(bool state) {
    ProgressManager::playerData().Settings.MusicOn = state;
    SetMusic(state);
    _needSaving = true;
}

void SettingScreen::SaveSoundSettings(bool state) {
    ProgressManager::playerData().Settings.SoundsOn = state;
    SetSounds(state);
    _needSaving = true;
}

void SettingScreen::SaveSettings() {
    // Without a change nothing is stored, so this may be called on each way out.
    if (!_needSaving)
        return;
    ProgressManager::SaveSettings();
    _needSaving = false;
}

void SettingScreen::SwitchScreen() {
    _state = !_state;
    // Leaving the settings by any way (back button, Escape, the game-pad's B) stores them.
    if (!_state)
        SaveSettings();
    if (_settings)
        _settings->SetEnabled(_state);
    if (_state && _screenAnimator)
        _screenAnimator->SetTrigger("InitMenu");
}

void SettingScreen::PlayPopSound() { SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::PopUp); }
