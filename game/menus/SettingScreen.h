#pragma once

#include "engine/core/Ref.h"
#include "game/menus/UIScreen.h"

namespace engine {
class Animator;
class Canvas;
} // namespace engine

class FrontendToggleButton;

/// The settings: the music and sound switches (stored in the player's settings and applied to
/// the mixer groups "Music" and "SFX" at once), the comic on request and the about panel.
class SettingScreen final : public UIScreen {
public:
    static constexpr const char* MUSIC_GROUP = "Music";
    static constexpr const char* SFX_GROUP = "SFX";

    // Set in the scene.
    engine::Ref<engine::Canvas> _settings;
    engine::Ref<engine::Animator> _screenAnimator;
    engine::Ref<FrontendToggleButton> _musicToggle;
    engine::Ref<FrontendToggleButton> _soundsToggle;

    void SwitchScreen() override;
    /// Stores the settings when a switch changed since the last save (the player leaves).
    void SaveSettings();
    void SetSounds(bool state);
    void SetMusic(bool state);
    void ResetPitch() { _currentPitch = 0.0f; }
    void PlayPopSound();
    bool needSaving() const { return _needSaving; }

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void SetToggles();
    void SaveMusicSettings(bool state);
    void SaveSoundSettings(bool state);

    bool _needSaving = false;
    float _currentPitch = 0.0f;
    bool _started = false;
};
