#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "game/run/ResultScreenInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class Animator;
class AsyncOperation;
class GameObject;
class Text;
} // namespace engine

namespace Services::Ads {
class AdsManager;
}

class BoostSlider;
class GameController;
class CharacterState;
class InitManager;
class MainScenePopUp;
class PauseMenu;
class ResultScreen;
class SaveMeScreen;
class Score;
class TutorialScreen;

/// The run's interface hub: score, hit points, run coins and the boost meter; the on-screen
/// controls; the start of the run when the intro ride reaches its mark; pause and resume with a
/// "3", "2", "1", "START!" countdown on real time; the hero's death turned into the save-me
/// offer or the end of the run; the two saves (coins, rewarded video); and the way back to the
/// menu, with an interstitial on every third run from the sixth on.
class UIController final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> Controls;
    engine::Ref<Score> ScoreUI;
    engine::Ref<::BoostSlider> BoostSlider;
    engine::Ref<engine::Text> CountText;
    engine::Ref<InitManager> _initMgr;
    engine::Ref<engine::Text> HpLeft;
    /// The heart's animation, with the trigger "hitted".
    engine::Ref<engine::Animator> HearthAnimator;
    engine::Ref<SaveMeScreen> _saveMeScreen;
    engine::Ref<PauseMenu> _pauseScreen;
    engine::Ref<ResultScreen> _resultScreen;
    engine::Ref<TutorialScreen> _tutorialScreen;
    /// The coins collected in this run.
    engine::Ref<engine::Text> CoinsText;
    /// The pause menu's "leave this run?" question: while it is open the pause key waits.
    engine::Ref<MainScenePopUp> LeavePopUp;
    /// The heads-up display (score, hearts, coins, meter): hidden behind the result screen.
    engine::Ref<engine::GameObject> Hud;

    /// The run is over and no continue follows.
    engine::Event<> SaveNewPlayerInfo;
    /// Raised after every pause toggle with the new paused state.
    engine::Event<bool> GamePauseState;

    static constexpr int _savePrice = 25;
    /// The scene a finished run goes back to.
    static constexpr const char* kMenuScene = "Frontend";

    void StartGame();
    void SetScore(double val);
    void SetHp(float val);
    /// A boost particle arrived: one part of the boost meter fills.
    void AddBoostMeterValue();
    /// Where the boost meter is now, in world units (the middle of its rectangle on the screen,
    /// taken into the world by the main camera); the origin without a meter or a camera.
    engine::Vector2 GetBoostSliderPosition() const;
    /// One press pauses, the next resumes (after the countdown).
    void PauseGame();
    /// The hero fell out of the world: the save-me offer, or the end of the run.
    void ShowRestartMenu();
    [[nodiscard]] int GetSaveMePrice() const { return _curCoinsSavesCount * _savePrice + _savePrice; }
    void RunEnded() { PublishNewPlayerInfo(); }
    void PublishNewPlayerInfo();
    void SaveMeCoins();
    void SaveMeAdv();
    void SaveMe(bool result);
    void SaveMeAdFailed(const std::string& error);
    void OnSavedPress();
    void RewardVideoFailed(const std::string&) {}
    void GoBackToMenu();
    void ForceBackToMenu();
    /// Press feedback of a button.
    static void ScaleImage(engine::GameObject& target);
    static void UnscaleImage(engine::GameObject& target);
    void TutorialJumpPressed();
    void TutorialCrouchPressed();
    /// Opens the result screen with the run's figures (the run controller's end of run).
    void ShowResultScreen(const ResultScreenInfo& info);

    bool paused() const { return _paused; }
    bool countingDown() const { return static_cast<bool>(_countDownRoutine); }
    bool runEnded() const { return _runEnded; }
    int coinSaves() const { return _curCoinsSavesCount; }
    int videoSaves() const { return _videoSaves; }
    const std::optional<ResultScreenInfo>& resultShown() const { return _result; }
    /// Whether leaving the run waits for an interstitial now.
    bool waitingForInterstitial() const { return static_cast<bool>(_scene); }

    /// What the run flow did in this process, for the run report: runs finished (bookkeeping
    /// and result screen), saves by kind, and the last result screen's figures.
    struct FlowStats {
        int runsCompleted = 0;
        int coinSaves = 0;
        int videoSaves = 0;
        int interstitials = 0;
        std::optional<ResultScreenInfo> lastResult;
    };
    static FlowStats& flowStats();

    /// The application object's ads manager, or nullptr (the run scene started on its own).
    static Services::Ads::AdsManager* FindAdsManager();
    /// Where adverts come from instead of the application object's ads manager (tools and
    /// tests that have no application object); empty: the ads manager. show(isRewardedVideo, onResult(shown
    /// to the end), onFailed(error)) returns false when there is nothing to show adverts with.
    using AdShower = std::function<bool(bool rewardedVideo, std::function<void(bool)> onResult,
                                        std::function<void(const std::string&)> onFailed)>;
    static void SetAdShower(AdShower shower);

    UIController();
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine CountDown();
    bool CheckForAds();
    void ActivateScene(bool shown);
    void LoadMenu();
    bool CanPause() const;
    bool ShowAd(bool rewardedVideo, std::function<void(bool)> onResult,
                std::function<void(const std::string&)> onFailed);

    engine::Ref<GameController> _gameController;
    engine::Ref<CharacterState> _charState;
    engine::RoutineHandle _countDownRoutine;
    std::shared_ptr<engine::AsyncOperation> _scene;
    int _countDown = 3;
    int _curCoinsSavesCount = 0;
    int _videoSaves = 0;
    int _shownCoins = -1;
    bool _paused = false;
    bool _runEnded = false;
    bool _leaving = false;
    bool _videoPending = false;
    std::optional<ResultScreenInfo> _result;
};
