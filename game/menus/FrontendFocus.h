#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class FocusNavigator;
} // namespace engine

class FrontendUIController;
class LeaderbordScreen;
class SkinChooser;
class SkinsScreen;

/// Keyboard and game-pad use of the menus: the focus starts on the run button, goes to the
/// middle card's button on the skins screen, left and right move the carousel there, and
/// Escape or B leaves the skins screen (saving the choice); up and down scroll the leaderboard.
class FrontendFocus final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::FocusNavigator> navigator;
    engine::Ref<FrontendUIController> controller;
    engine::Ref<engine::Button> runButton;
    engine::Ref<SkinsScreen> skinsScreen;
    engine::Ref<SkinChooser> chooser;
    engine::Ref<LeaderbordScreen> leaderbordScreen;

    /// Escape, Backspace or B: back to the main screen from any other screen.
    void Back();

    void Start() override;
    void OnDestroy() override;
    void Update() override;

private:
    /// The middle card whose button was last given the focus (-1 off the skins screen).
    int _focusedCard = -1;
};
