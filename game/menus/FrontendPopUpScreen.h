#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/menus/UIScreen.h"

#include <string>
#include <vector>

namespace engine {
class Animator;
class Canvas;
class FocusNavigator;
class GameObject;
class Text;
} // namespace engine

/// The menu pop-up: the free-coins video's progress (running dots) and result, and the about
/// panel with the maker's and the store's links. Closes only once there is something to close.
class FrontendPopUpScreen final : public UIScreen {
public:
    static constexpr const char* STORE_APP_LINK = "market://details?id=com.zorv.pawbolt";
    static constexpr const char* MAKER_HOST_SETTING = "links.makerHost";
    static constexpr const char* DEFAULT_MAKER_HOST = "zorv.games";
    static constexpr const char* SUCCESS_TEXT =
        "Cogratulations! \n <color=#FFA400>{0}</color> coins has been successfully added!";

    // Set in the scene.
    engine::Ref<engine::Canvas> _screenCanvas;
    engine::Ref<engine::GameObject> _processing;
    engine::Ref<engine::GameObject> _shopUi;
    engine::Ref<engine::GameObject> _aboutUi;
    engine::Ref<engine::GameObject> _okButton;
    engine::Ref<engine::Text> _dots;
    engine::Ref<engine::Text> _purchaseSuccess;
    engine::Ref<engine::Text> _purchaseFailed;
    std::vector<std::string> _dotsText;
    engine::Ref<engine::Animator> _animator;
    /// The pop-up's own focus navigation, on while it shows.
    engine::Ref<engine::FocusNavigator> _navigator;
    /// Seconds the maker's logo must be held to open the about panel.
    float _holdingTime = 3.0f;

    /// The pop-up has closed.
    engine::Event<> PopTurnedOff;

    void SwitchScreen() override;
    void SwitchProcessing(bool state);
    void PlayAppearAnim();
    /// The close button: only once a result or the about panel shows.
    void HidePopUp();
    void ShowButton();
    /// The end of the hide animation.
    void TurnOffPopUpObjects();
    void OnPurchaseResult(bool result, int amount);
    /// Press and release of the maker's logo: a tap opens the maker's page, a hold of
    /// _holdingTime opens the about panel.
    void StartTimerTillAbout();
    void StopTimerTillAbout();
    /// Opens the maker's web page (https on the host of the setting links.makerHost).
    void GoToZorv();
    /// Opens the game's page in the store app, else its page on the store's web host.
    void OnClickRateUs();

    /// Opens the about panel at once (the settings' about button, for keys and game-pads).
    void ShowAboutUi();
    bool canClose() const { return _canClose; }
    static std::string MakerPageUrl();

    void Awake() override;

private:
    engine::Routine ShowDots();
    engine::Routine TimerTillAbout();

    bool _canClose = false;
    float _curTime = 0.0f;
    bool _holding = false;
    bool _dotsRunning = false;
    engine::RoutineHandle _aboutCoroutine;
};
