#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/menus/UIScreen.h"

#include <vector>

namespace engine {
class Animator;
class Button;
class GameObject;
} // namespace engine

/// The pause menu of a run: resume, the music and effects switches (which change the player's
/// settings at once; they reach storage when the player leaves the run) and leave. Its buttons
/// come in one after another, 0.15 s of real time apart, while the game's time scale is 0.
class PauseMenu final : public UIScreen {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> _pauseUi;
    std::vector<engine::Ref<engine::Animator>> _buttonAnimators;
    /// The run's pause button.
    engine::Ref<engine::Button> _pauseButton;
    /// The two faces of each switch; exactly one of a pair is shown.
    engine::Ref<engine::GameObject> _musicOn, _musicOff, _soundsOn, _soundsOff;

    bool state() const { return isShown(); }
    void SwitchScreen() override;
    void SwitchMusic();
    void SwitchSounds();
    void SetSettings();
    static void SetMusic(bool state);
    static void SetSounds(bool state);

    PauseMenu();
    void Start() override;

private:
    engine::Routine ShowButtons();
};
