#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
} // namespace engine

class UIScreen;

/// The menu scene's controller: shows one screen at a time, starts a run, and keeps the menu
/// music going. The scene's controls call its operations by name.
class FrontendUIController final : public engine::Component {
public:
    static constexpr const char* RUN_SCENE = "MainScene";

    // Set in the scene. Screens whose issue has not landed yet are plain UIScreen slots.
    engine::Ref<UIScreen> _settingsScreen;
    engine::Ref<UIScreen> _mainScreen;
    engine::Ref<UIScreen> _skinsScreen;
    engine::Ref<UIScreen> _shopScreen;
    engine::Ref<UIScreen> _moreGamesScreen;
    engine::Ref<UIScreen> _leaderBordScreen;
    engine::Ref<UIScreen> _comicScreen;
    engine::Ref<UIScreen> _popUpScreen;

    void GoToMainScreen() { SwitchTo(_mainScreen.get()); }
    void GoToSkinsScreen() { SwitchTo(_skinsScreen.get()); }
    void GoToSettingsScreen() { SwitchTo(_settingsScreen.get()); }
    void GoToShop() { SwitchTo(_shopScreen.get()); }
    void GoToMoreGames() { SwitchTo(_moreGamesScreen.get()); }
    void GoToLeaderbordScreen() { SwitchTo(_leaderBordScreen.get()); }
    /// The way into a run past the intro comic: straight to the run when the comic was skipped,
    /// else the comic screen becomes current.
    void ShowComicScreen();
    /// Loads the run scene at once.
    void StartRun();
    /// Replaces the player record with a new one with an empty id and saves it.
    void ResetData();
    /// Pressed and released looks of a control.
    static void ScaleImage(engine::GameObject& target);
    static void UnscaleImage(engine::GameObject& target);

    UIScreen* currentScreen() const { return _currentScreen.get(); }
    /// Runs started from the menus in this process.
    static int runsStarted() { return _runsStarted; }

    void Awake() override;
    void OnEnable() override;

private:
    void SwitchTo(UIScreen* target);

    engine::Ref<UIScreen> _currentScreen;
    bool _started = false;
    static inline int _runsStarted = 0;
};
