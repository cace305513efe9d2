/*
 * Connects the run's events to its screens. The hero's death leads to ShowRestartMenu, which opens
 * the save-me offer or ends the run; a save returns through OnSavedPress, while a timeout of the
 * offer reaches PublishNewPlayerInfo, whose event announces the end once. The result screen is
 * opened from outside with the final figures, and the two menu methods leave the scene, directly
 * or behind an interstitial. The flags _paused, _runEnded, _leaving and _videoPending keep
 * repeated presses and late events from running a step twice.
 */
#include "game/run/UIController.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"
#include "game/app/AppController.h"
#include "game/app/InitManager.h"
#include "game/character/CharacterState.h"
#include "game/player/ProgressManager.h"
#include "game/run/BoostSlider.h"
#include "game/run/GameController.h"
#include "game/run/MainScenePopUp.h"
#include "game/run/PauseMenu.h"
#include "game/run/ResultScreen.h"
#include "game/run/RunControls.h"
#include "game/run/SaveMeScreen.h"
#include "game/run/Score.h"
#include "game/run/TutorialScreen.h"

#include <cmath>
#include <string>

using Player::ProgressManager;

namespace {

// A function-local static is built on first use, so a shower can be set at any moment, even during
// static initialisation elsewhere.
UIController::AdShower& Shower() {
    static UIController::AdShower shower;
    return shower;
}

} // namespace

// These figures last as long as the process and add up over several runs, while the counters in
// the component start again with each new scene.
UIController::FlowStats& UIController::flowStats() {
    static FlowStats stats;
    return stats;
}

void UIController::SetAdShower(AdShower shower) { Shower() = std::move(shower); }

UIController::UIController() {
    // The scene's buttons call these by name.
    ExposeOperation("PauseGame", [this] { PauseGame(); });
    ExposeOperation("SaveMeCoins", [this] { SaveMeCoins(); });
    ExposeOperation("SaveMeAdv", [this] { SaveMeAdv(); });
    ExposeOperation("GoBackToMenu", [this] { GoBackToMenu(); });
    ExposeOperation("ForceBackToMenu", [this] { ForceBackToMenu(); });
    ExposeOperation("PublishNewPlayerInfo", [this] { PublishNewPlayerInfo(); });
}

void UIController::Start() {
    _gameController = GameController::GetInstance();
    _charState = CharacterState::Instance();
    if (_charState)
        _charState->PlayerDead.Add(this, &UIController::ShowRestartMenu);
    if (_saveMeScreen)
        _saveMeScreen->TimeUp.Add(this, &UIController::RunEnded);
    if (_initMgr)
        _initMgr->TrackReachedStartPoint.Add(this, &UIController::StartGame);
    // Hit points are rounded down for display, here and in SetHp: 2.7 shows as 2.
    if (_gameController && HpLeft)
        HpLeft->SetText(std::to_string(static_cast<int>(std::floor(_gameController->GetCurrentHp()))));
    _curCoinsSavesCount = 0;
    // Process-wide figures: the provider reads only statics, so it may outlive the scene.
    engine::Report::SetProvider("runFlow", [] {
        const FlowStats& s = flowStats();
        engine::Json j = engine::Json::object();
        j["runsCompleted"] = s.runsCompleted;
        j["savesByCoins"] = s.coinSaves;
        j["savesByVideo"] = s.videoSaves;
        j["interstitials"] = s.interstitials;
        if (s.lastResult) {
            engine::Json r = engine::Json::object();
            r["CurrentScore"] = s.lastResult->CurrentScore;
            r["BestScore"] = s.lastResult->BestScore;
            r["CurrentCoins"] = s.lastResult->CurrentCoins;
            j["lastResult"] = r;
        }
        j["storedHighScore"] = ProgressManager::playerData().HighScore;
        j["storedCoins"] = ProgressManager::playerData().Currencies.Coins;
        j["sessions"] = ProgressManager::playerData().Sessions;
        return j;
    });
}

void UIController::OnDestroy() {
    if (_charState)
        _charState->PlayerDead.Remove(this, &UIController::ShowRestartMenu);
    if (_saveMeScreen)
        _saveMeScreen->TimeUp.Remove(this, &UIController::RunEnded);
    if (_initMgr)
        _initMgr->TrackReachedStartPoint.Remove(this, &UIController::StartGame);
}

// PauseGame is a toggle, so the focus branch has to test _paused first; otherwise losing the
// window during a pause would start the resume countdown.
void UIController::Update() {
    // Escape, P and the game-pad's Start pause and resume; losing the window (or the phone
    // going to the background) pauses.
    if (engine::Input::GetActionDown("Pause")) {
        if (!(LeavePopUp && LeavePopUp->isShown()))
            PauseGame();
    } else if (engine::Input::focusLost() && !_paused)
        PauseGame();
    // _shownCoins starts at -1, so a count of 0 is still written on the first pass; after that the
    // text is rebuilt only when the count changes.
    if (_gameController && CoinsText && _gameController->currentCoins() != _shownCoins) {
        _shownCoins = _gameController->currentCoins();
        CoinsText->SetText(std::to_string(_shownCoins));
    }
}

void UIController::StartGame() {
    // The ride raises its event on every frame past the mark: only the first one counts.
    if (_initMgr)
        _initMgr->TrackReachedStartPoint.Remove(this, &UIController::StartGame);
    if (Controls)
        Controls->SetActive(true);
    if (auto* gc = GameController::GetInstance())
        gc->SetGameStarted();
}

void UIController::SetScore(double val) {
    if (ScoreUI)
        ScoreUI->SetScore(val);
}

void UIController::SetHp(float val) {
    // A negative value is dropped whole: neither the number nor the heart's animation reacts to
    // it.
    if (val < 0.0f)
        return;
    if (HpLeft)
        HpLeft->SetText(std::to_string(static_cast<int>(std::floor(val))));
    if (HearthAnimator)
        HearthAnimator->SetTrigger("hitted");
}

void UIController::AddBoostMeterValue() {
    if (BoostSlider)
        BoostSlider->Fill();
}

engine::Vector2 UIController::GetBoostSliderPosition() const {
    if (!BoostSlider)
        return {};
    const auto* rect = BoostSlider->gameObject().GetComponent<engine::RectTransform>();
    const engine::Camera* camera = engine::Camera::main();
    // With no rectangle or no main camera, the meter's own transform position is returned without
    // any conversion from the screen.
    if (rect == nullptr || camera == nullptr) {
        const engine::Vector3 p = BoostSlider->transform().position();
        return {p.x, p.y};
    }
    const engine::Rect r = rect->screenRect();
    const engine::Vector3 w = camera->ScreenToWorldPoint({r.center().x, r.center().y, 10.0f});
    return {w.x, w.y};
}

bool UIController::CanPause() const {
    // Only a running hero pauses: the intro, the save-me offer and the result screen have their
    // own buttons and no controls to give back.
    if (_runEnded || _leaving || !_gameController || !_gameController->IsGameStarted())
        return false;
    if (_charState && _charState->IsDead())
        return false;
    return true;
}

// Pausing is subject to CanPause, but resuming is not. During the countdown _paused is already
// false, so another press takes the pausing branch again and cancels the countdown.
void UIController::PauseGame() {
    if (!_paused) {
        if (!CanPause())
            return;
        engine::Time::SetTimeScale(0.0f);
        // A countdown left running would restore the time scale and the controls in the middle of
        // the new pause.
        if (_countDownRoutine)
            StopRoutine(_countDownRoutine);
        _countDownRoutine = {};
        _countDown = 3;
        if (CountText)
            CountText->SetText("");
        if (_gameController)
            _gameController->SetGamePaused(true);
        if (_pauseScreen)
            _pauseScreen->SwitchScreen();
        if (Controls)
            Controls->SetActive(false);
        _paused = true;
    } else {
        // The flag and the event report the resume at once, yet the time scale stays 0 and the
        // game controller stays paused until CountDown finishes.
        _paused = false;
        _countDownRoutine = StartRoutine(CountDown());
        if (_pauseScreen)
            _pauseScreen->SwitchScreen();
    }
    GamePauseState.Invoke(_paused);
}

engine::Routine UIController::CountDown() {
    // Counts 3, 2, 1, 0 with a wait of one second after each, so play resumes about four seconds
    // after the press. The waits use real time because the time scale is 0 here.
    while (_countDown >= 0) {
        if (CountText)
            CountText->SetText(_countDown > 0 ? std::to_string(_countDown) : std::string("START!"));
        _countDown -= 1;
        co_await engine::WaitForSecondsRealtime{1.0f};
    }
    // Dropping the handle makes countingDown() false and keeps the next pause from stopping a
    // routine that is already finishing.
    _countDownRoutine = {};
    if (CountText)
        CountText->SetText("");
    if (_gameController) {
        // The speed comes from the game controller rather than being set to 1, so the run goes on
        // at the pace the controller holds.
        engine::Time::SetTimeScale(_gameController->GetCurrentTimeScale());
        _gameController->SetGamePaused(false);
    }
    if (Controls)
        Controls->SetActive(true);
}

void UIController::ShowRestartMenu() {
    // Two sensors may report the same fall; a run that has ended stays ended. In long
    // measuring runs the autopilot continues by itself (--autoplay-continue).
    if (_runEnded || (_saveMeScreen && _saveMeScreen->state()) || RunControls::autoplayContinues)
        return;
    if (Controls)
        Controls->SetActive(false);
    // The price grows with saves paid in coins only: 25 for the first, 50 for the second, 75 for
    // the third. Video saves leave it unchanged.
    const int price = GetSaveMePrice();
    if (_saveMeScreen && _saveMeScreen->CanShowSaveMeScreen(price)) {
        _saveMeScreen->SwitchScreen();
        _saveMeScreen->CheckCoinsSaveMeButton(price);
        return;
    }
    // No offer can be made, so the run ends at once instead of waiting for the offer's TimeUp.
    PublishNewPlayerInfo();
}

void UIController::PublishNewPlayerInfo() {
    // The bookkeeping adds the run's coins: it must run once a run, and never while a save
    // may still follow.
    if (_runEnded)
        return;
    // Set before the event is raised, so a listener that leads back here finds the run already
    // ended.
    _runEnded = true;
    if (Controls)
        Controls->SetActive(false);
    SaveNewPlayerInfo.Invoke();
}

void UIController::SaveMeCoins() {
    if (!_saveMeScreen || !_saveMeScreen->state() || _videoPending)
        return;
    // The price is worked out before the counter goes up, so this save costs the amount that was
    // offered. If the purchase fails, the count stays the same and this method leaves the offer
    // open.
    if (ProgressManager::TryBuyCoins(GetSaveMePrice())) {
        _curCoinsSavesCount += 1;
        flowStats().coinSaves += 1;
        OnSavedPress();
    }
}

void UIController::SaveMeAdv() {
    if (!_saveMeScreen || !_saveMeScreen->state() || _saveMeScreen->adSaveUsed() || _videoPending)
        return;
    // The offer is held while the video is requested and shown, and _videoPending blocks both save
    // buttons until SaveMe or SaveMeAdFailed clears it.
    _saveMeScreen->SetPause(true);
    _videoPending = true;
    // The answer may arrive after this component has gone, so the callbacks hold a Ref and test it
    // before each use.
    engine::Ref<UIController> self(this);
    const bool asked = ShowAd(
        true,
        [self](bool result) {
            if (self)
                self->SaveMe(result);
        },
        [self](const std::string& error) {
            if (self)
                self->SaveMeAdFailed(error);
        });
    // A false return means there was nothing to ask, so the failure path is run by hand; without
    // it _videoPending would stay set and the offer would stay held.
    if (!asked)
        SaveMeAdFailed("there is no ads manager to show a video with");
}

void UIController::SaveMe(bool result) {
    _videoPending = false;
    if (!_saveMeScreen)
        return;
    if (!result) {
        // Closed before the end: the run ends, once the offer allows skipping.
        _saveMeScreen->SkipSaving();
        return;
    }
    _saveMeScreen->SetPause(false);
    _saveMeScreen->AdSaved();
    _videoSaves += 1;
    flowStats().videoSaves += 1;
    OnSavedPress();
}

void UIController::SaveMeAdFailed(const std::string& error) {
    _videoPending = false;
    engine::Log::Warning("UIController: no video for the save (" + error + "); the offer stays open");
    if (_saveMeScreen)
        _saveMeScreen->SetPause(false);
}

// Both kinds of save end here: the controls return, the offer closes, and last the hero is brought
// back.
void UIController::OnSavedPress() {
    if (Controls)
        Controls->SetActive(true);
    // SwitchScreen toggles, so the state is tested first; calling it on a closed offer would open
    // it. ShowResultScreen guards its own call for the same reason.
    if (_saveMeScreen && _saveMeScreen->state())
        _saveMeScreen->SwitchScreen();
    if (_charState)
        _charState->SaveCharacter();
}

// The figures are stored and counted before any screen is touched, so a scene without a result
// screen still reports the finished run.
void UIController::ShowResultScreen(const ResultScreenInfo& info) {
    _result = info;
    flowStats().runsCompleted += 1;
    flowStats().lastResult = info;
    if (Hud)
        Hud->SetActive(false);
    if (_tutorialScreen)
        _tutorialScreen->gameObject().SetActive(false);
    if (_resultScreen) {
        _resultScreen->ShowNewData(info);
        if (!_resultScreen->state())
            _resultScreen->SwitchScreen();
    }
}

Services::Ads::AdsManager* UIController::FindAdsManager() {
    AppController* app = AppController::GetInstance();
    return app != nullptr ? app->AdsManager.get() : nullptr;
}

// A shower that has been set replaces the ads manager completely, and its return value is passed
// on. With the manager, true means only that the request was made; the outcome comes later through
// the callbacks.
bool UIController::ShowAd(bool rewardedVideo, std::function<void(bool)> onResult,
                          std::function<void(const std::string&)> onFailed) {
    if (Shower())
        return Shower()(rewardedVideo, std::move(onResult), std::move(onFailed));
    Services::Ads::AdsManager* ads = FindAdsManager();
    if (ads == nullptr)
        return false;
    ads->ShowAd(rewardedVideo ? Services::Ads::AdType::RewardedVideo : Services::Ads::AdType::Interstitial,
                std::move(onResult), [onFailed = std::move(onFailed)](std::string error) {
                    if (onFailed)
                        onFailed(error);
                });
    return true;
}

// Returns true when the advert path has taken over the way to the menu, so the caller must not
// load it as well. Session counts 6, 9 and 12 qualify; 3 is too early and 7 is not a multiple of
// three.
bool UIController::CheckForAds() {
    const int sessions = ProgressManager::playerData().Sessions;
    if (sessions < 6 || sessions % 3 != 0 || !engine::SceneManager::HasScene(kMenuScene))
        return false;
    if (_scene)
        return true; // already waiting for this advert
    _scene = engine::SceneManager::LoadSceneAsync(kMenuScene);
    if (!_scene)
        return false;
    // The menu loads in the background during the advert but may not take over until ActivateScene
    // allows it.
    _scene->allowSceneActivation = false;
    engine::Ref<UIController> self(this);
    auto done = [self](bool shown) {
        if (self)
            self->ActivateScene(shown);
    };
    const bool asked = ShowAd(false, done, [self](const std::string&) {
        if (self)
            self->ActivateScene(false);
    });
    flowStats().interstitials += asked ? 1 : 0;
    if (!asked)
        ActivateScene(false); // nothing to show it with: the menu opens as it would after it
    return true;
}

// The result is ignored on purpose: an advert that was shown, cut short or failed opens the menu
// all the same. The time scale is reset because the run may have been left while paused at 0.
void UIController::ActivateScene(bool) {
    engine::Time::SetTimeScale(1.0f);
    if (_scene)
        _scene->allowSceneActivation = true;
}

void UIController::LoadMenu() {
    _leaving = true;
    engine::Time::SetTimeScale(1.0f);
    if (engine::SceneManager::HasScene(kMenuScene)) {
        engine::SceneManager::LoadScene(kMenuScene);
        return;
    }
    // Started without the menus (a test scene, a tool): play the run again.
    engine::Log::Warning(std::string("UIController: no scene \"") + kMenuScene + "\"; the run starts again");
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name());
}

void UIController::GoBackToMenu() {
    if (_leaving)
        return;
    ProgressManager::SaveSettings();
    if (CheckForAds()) {
        _leaving = true;
        return;
    }
    // If the result screen does not allow continuing yet, nothing happens and _leaving stays
    // false, so a later press can still work.
    if (_resultScreen && _resultScreen->CanContinue)
        LoadMenu();
}

// Unlike GoBackToMenu, this does not ask the result screen, so it can leave a run that is still
// going.
void UIController::ForceBackToMenu() {
    if (_leaving)
        return;
    if (CheckForAds()) {
        _leaving = true;
        return;
    }
    ProgressManager::SaveSettings();
    LoadMenu();
}

void UIController::ScaleImage(engine::GameObject& target) {
    target.transform().SetLocalScale({0.93f, 0.93f, 1.0f});
}

void UIController::UnscaleImage(engine::GameObject& target) {
    target.transform().SetLocalScale({1.0f, 1.0f, 1.0f});
}

// The tutorial controller calls this when the jump lesson ends, whether by a press or by its
// timeout.
void UIController::TutorialJumpPressed() {
    if (_tutorialScreen)
        _tutorialScreen->SwitchJumpPressed(false);
}

void UIController::TutorialCrouchPressed() {
    if (_tutorialScreen)
        _tutorialScreen->SwitchCrouchPressed(false);
}
