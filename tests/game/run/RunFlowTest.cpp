/*
 * Plays the run scene's interface through whole journeys: pause and countdown, the save offer
 * after a death, the result screen, adverts, the tutorial and the pop-up. A death leads to the
 * offer; coins or a watched video bring the hero back, while a skip, an early closed video or time
 * running out ends the run on the result screen. The main fixture records advert requests, so a
 * test decides when and how they are answered, and it counts run ends to show that each is handled
 * once. Two derived fixtures drop the application object or leave the tutorial open, and the last
 * one uses a real ads manager. Waits are often longer than the game's own clock, because
 * countdown, offer and hints run on real time.
 */
#include "engine/ads/AdsModule.h"
#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/net/Network.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdType.h"
#include "game/ads/AdsHost.h"
#include "game/ads/AdsManager.h"
#include "game/app/AppController.h"
#include "game/run/BoostSlider.h"
#include "game/run/CanvasHelper.h"
#include "game/run/MainScenePopUp.h"
#include "game/run/PauseMenu.h"
#include "game/run/ResultScreen.h"
#include "game/run/SaveMeScreen.h"
#include "game/run/SaveMeSlider.h"
#include "game/run/TutorialController.h"
#include "game/run/UIController.h"
#include "game/world/Pattern.h"
#include "game/world/PlatformsController.h"
#include "tests/game/run/RunSceneTest.h"

#include <functional>
#include <string>
#include <vector>

using engine::GameObject;
using ZorvGames::InnerPlayer::TutorialState;

namespace {

/// Stands in for the ad networks (which cannot run here): records each request and answers it
/// the way the test says, at once or later.
struct AdRequests {
    // Holds both callbacks so that a test can answer long after the request. onResult(true) means
    // watched to the end, onResult(false) closed early, and onFailed that nothing could be shown.
    // rewardedVideo is false for an interstitial.
    struct Request {
        bool rewardedVideo;
        std::function<void(bool)> onResult;
        std::function<void(const std::string&)> onFailed;
    };
    std::vector<Request> requests;
    /// Answer a rewarded video at once with this, or keep it pending when empty.
    std::optional<bool> videoAnswer;
    // Counts requests of one kind since the list was last cleared, answered or not.
    int Count(bool video) const {
        int n = 0;
        for (const Request& r : requests)
            n += r.rewardedVideo == video ? 1 : 0;
        return n;
    }
};

} // namespace

/// The run scene with the application object, as a player starting from the menus has it.
class RunFlowTest : public RunSceneTest {
protected:
    void SetUp() override {
        CanvasHelper::ResetAspectRatio();
        RunSceneTest::SetUp();
        // An empty scene is enough, since tests look only at the name of the active scene after
        // leaving the run. The check avoids registering the name twice.
        if (!engine::SceneManager::HasScene(UIController::kMenuScene))
            engine::SceneManager::RegisterScene(UIController::kMenuScene, [](engine::Scene&) {});
        // withApp is read here, so a derived fixture has to set it in its constructor; in a test
        // body it would be too late.
        if (withApp) {
            GameObject* app = GameObject::Create("App");
            app->SetTag("AppController");
            GameObject::DontDestroyOnLoad(app);
        }
        ui = GameObject::FindObjectOfType<UIController>();
        ASSERT_NE(ui, nullptr);
        // A run may be closed from several places (skip, time up, video, result screen), and this
        // counter shows whether it happened more than once.
        ui->SaveNewPlayerInfo.Add([this] { ++runEnds; });
        UIController::SetAdShower([this](bool video, std::function<void(bool)> onResult,
                                         std::function<void(const std::string&)> onFailed) {
            // Recorded before it is answered, so Count() includes a video whose answer arrives
            // inside this very call. Interstitials stay pending until the test calls back.
            ads.requests.push_back({video, onResult, onFailed});
            if (video && ads.videoAnswer)
                onResult(*ads.videoAnswer);
            return true;
        });
        Player::ProgressManager::playerData().UserId = "player-1";
    }
    void TearDown() override {
        // The shower is a static hook that captured this fixture, so it is emptied before the
        // fixture goes away.
        UIController::SetAdShower({});
        RunSceneTest::TearDown();
    }
    // Reports a death directly, with no hit, hit points or fall. The state is set before the
    // event, so listeners already see a dead hero, and the offer or the run's end can be checked
    // right after the call.
    void Die() {
        hero->TurnOnState(CharacterStateEnum::Dead);
        hero->PublishPlayerDead();
    }
    SaveMeScreen& saveMe() { return *ui->_saveMeScreen; }
    /// Until the offer's show animation allows skipping.
    void WaitForSkip() {
        ASSERT_TRUE(RunUntil([this] { return saveMe().canContinue(); }, 120));
    }
    std::string Count() const { return ui->CountText->text(); }
    /// A run of 4 coins and 300 points ends in a real hit death: the offer shows (its panel grows
    /// in and then allows skipping), and a skip ends the run on the result screen.
    void PlayAHitDeathToTheResult() {
        // A failed ASSERT in a helper returns only from that helper. This wrapper stops here as
        // well, and callers wrap this method for the same reason.
        ASSERT_NO_FATAL_FAILURE(StartRun());
        gc->AddCoins(4);
        // Tops the score up to exactly 300, whatever the start of the run has already brought:
        // with 12 points it adds 288.
        gc->AddScore(300 - gc->currentScore());
        ASSERT_NO_FATAL_FAILURE(HitToDeath());
        ASSERT_TRUE(RunUntil([this] { return saveMe().state(); }, 600)); // the fall reports the death
        EXPECT_TRUE(saveMe()._saveMe->activeInHierarchy());
        EXPECT_TRUE(saveMe()._zezud->activeInHierarchy());
        WaitForSkip();
        engine::Transform* holder = saveMe()._saveMe->transform().Find("Holder");
        engine::Transform* panel = holder != nullptr ? holder->Find("Panel") : nullptr;
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->gameObject().activeInHierarchy());
        EXPECT_NEAR(panel->localScale().x, 1.0f, 1e-3f);
        EXPECT_NEAR(panel->localScale().y, 1.0f, 1e-3f);
        // Ends the run within the call: the offer closes, the result screen opens and the HUD
        // goes, with no frame in between.
        saveMe().SkipSaving();
        EXPECT_FALSE(saveMe().state());
        EXPECT_FALSE(saveMe()._saveMe->activeInHierarchy());
        ASSERT_TRUE(ui->_resultScreen->state());
        EXPECT_TRUE(ui->_resultScreen->_screen->activeInHierarchy());
        EXPECT_FALSE(ui->Hud->activeSelf());
        ASSERT_TRUE(ui->resultShown().has_value());
    }

    /// Whether the application object is there, as for a player coming from the menus.
    bool withApp = true;
    UIController* ui = nullptr;
    AdRequests ads;
    int runEnds = 0;
};

TEST_F(RunFlowTest, ResumeCountsThreeTwoOneStartOnRealTimeWhileTheGameStandsStill) {
    StartRun();
    // The speed of the current difficulty step, which the countdown has to restore at its end.
    const float stepScale = gc->GetCurrentTimeScale();
    std::vector<bool> pauseStates;
    ui->GamePauseState.Add([&](bool p) { pauseStates.push_back(p); });
    ui->PauseGame();
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(gc->IsGamePaused());
    EXPECT_TRUE(ui->_pauseScreen->state());
    EXPECT_FALSE(ui->Controls->activeSelf());
    const float x = hero->transform().position().x;
    Seconds(2.0f); // the pause lasts as long as the player likes
    EXPECT_EQ(hero->transform().position().x, x);

    // The same call toggles. The second one closes the menu and reports false at once, yet the
    // game stays paused until the countdown is over.
    ui->PauseGame();
    EXPECT_FALSE(ui->_pauseScreen->state());
    EXPECT_EQ(pauseStates, (std::vector<bool>{true, false}));
    // Looked at in the middle of each second of real time.
    Seconds(0.5f);
    // The checks fall at 0.5, 1.5, 2.5 and 3.5 s, one for each label. The last wait ends at 4.5 s,
    // past the four seconds of the countdown.
    for (const char* label : {"3", "2", "1", "START!"}) {
        EXPECT_EQ(Count(), label);
        EXPECT_EQ(engine::Time::timeScale(), 0.0f) << label; // counted on real time
        EXPECT_TRUE(gc->IsGamePaused());
        EXPECT_FALSE(ui->Controls->activeSelf());
        EXPECT_EQ(hero->transform().position().x, x);
        Seconds(1.0f);
    }
    EXPECT_EQ(Count(), "");
    EXPECT_EQ(engine::Time::timeScale(), stepScale); // the step's own speed, not 1
    EXPECT_FALSE(gc->IsGamePaused());
    EXPECT_TRUE(ui->Controls->activeSelf());
    Seconds(0.5f);
    EXPECT_GT(hero->transform().position().x, x);
}

TEST_F(RunFlowTest, APauseDuringTheCountdownCancelsItAndTheNextResumeCountsFromThree) {
    StartRun();
    ui->PauseGame();
    ui->PauseGame();
    // 1.5 s is the middle of the second label, so the pause below falls within a running
    // countdown.
    Seconds(1.5f);
    EXPECT_EQ(Count(), "2");
    ui->PauseGame();
    EXPECT_EQ(Count(), "");
    EXPECT_TRUE(ui->_pauseScreen->state());
    // Longer than the 2.5 s the cancelled countdown had left, so it would have resumed the game by
    // now.
    Seconds(3.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f); // the cancelled countdown never resumes the game
    ui->PauseGame();
    engine::Application::RunFrame();
    EXPECT_EQ(Count(), "3");
    // Just short of the full four seconds; the 0.2 s after it cross the end. A countdown that kept
    // its earlier 1.5 s would finish too soon here.
    Seconds(3.9f);
    EXPECT_TRUE(gc->IsGamePaused());
    Seconds(0.2f);
    EXPECT_FALSE(gc->IsGamePaused());
}

TEST_F(RunFlowTest, TheKeysAndALostWindowPauseAndADeadHeroCannotBePaused) {
    StartRun();
    engine::Input::InjectKey(engine::KeyCode::P, true);
    engine::Application::RunFrame();
    EXPECT_TRUE(ui->paused());
    engine::Input::InjectKey(engine::KeyCode::P, false);
    engine::Input::InjectKey(engine::KeyCode::Escape, true);
    engine::Application::RunFrame();
    EXPECT_FALSE(ui->paused()); // Escape resumes
    EXPECT_TRUE(ui->countingDown());
    // Lets the four-second countdown finish, so that the lost focus meets a running game and not
    // one still counting.
    Seconds(4.2f);
    engine::Input::InjectFocus(false);
    engine::Application::RunFrame();
    EXPECT_TRUE(ui->paused());
    engine::Input::InjectFocus(true);
    engine::Application::RunFrame();
    EXPECT_TRUE(ui->paused()); // coming back does not resume by itself
    ui->PauseGame();
    Seconds(4.2f);
    Player::ProgressManager::playerData().Currencies.Coins = 100;
    Die();
    // With a dead hero the toggle does nothing: no pause begins and the offer stays up.
    ui->PauseGame();
    EXPECT_FALSE(ui->paused());
    EXPECT_TRUE(saveMe().state());
}

TEST_F(RunFlowTest, CoinSavesCostTwentyFiveMoreEachTimeInARun) {
    // A reference into the player record, so each payment shows here at once.
    auto& coins = Player::ProgressManager::playerData().Currencies.Coins;
    coins = 200;
    StartRun();
    // The three prices add up to 150, which leaves 50 of the 200 coins and makes the fourth price
    // of 100 too high.
    for (int price : {25, 50, 75}) {
        Die();
        ASSERT_TRUE(saveMe().state()) << price;
        EXPECT_EQ(saveMe()._textCoinsSaveMe->text(), std::to_string(price));
        // This object covers the coin button, so inactive means that the price can be paid.
        EXPECT_FALSE(saveMe()._coinsSaveMe->activeSelf());
        const int before = coins;
        ui->SaveMeCoins();
        EXPECT_EQ(coins, before - price);
        EXPECT_FALSE(saveMe().state());
        EXPECT_FALSE(hero->IsDead());
        EXPECT_TRUE(ui->Controls->activeSelf());
        Seconds(0.5f);
    }
    EXPECT_EQ(coins, 50);
    // 100 is more than the balance: the coin button is covered, the video is still there.
    Die();
    ASSERT_TRUE(saveMe().state());
    EXPECT_EQ(saveMe()._textCoinsSaveMe->text(), "100");
    EXPECT_TRUE(saveMe()._coinsSaveMe->activeSelf());
    // Pressing the covered button takes no coins, closes no offer and ends no run.
    ui->SaveMeCoins();
    EXPECT_EQ(coins, 50);
    EXPECT_TRUE(saveMe().state());
    EXPECT_EQ(runEnds, 0);
}

TEST_F(RunFlowTest, TheVideoSavesOnceARunThenALaterDeathWithoutCoinsEndsTheRunAtOnce) {
    // The answer comes inside SaveMeAdv(), so the hero is already back on the line after it.
    ads.videoAnswer = true;
    StartRun();
    Die();
    ASSERT_TRUE(saveMe().state());
    EXPECT_TRUE(saveMe()._coinsSaveMe->activeSelf()); // 0 coins
    ui->SaveMeAdv();
    EXPECT_EQ(ads.Count(true), 1);
    EXPECT_FALSE(saveMe().state());
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(ui->videoSaves(), 1);
    Seconds(0.5f);

    // The video is used up and there are 0 coins, so no way to be saved is left and no offer
    // appears.
    Die();
    EXPECT_FALSE(saveMe().state());
    EXPECT_EQ(runEnds, 1);
    EXPECT_TRUE(ui->resultShown().has_value());
    // A press after the end sends no second request.
    ui->SaveMeAdv();
    EXPECT_EQ(ads.Count(true), 1);
}

TEST_F(RunFlowTest, AVideoThatCannotBeShownKeepsTheOfferAndOneClosedEarlyEndsTheRun) {
    StartRun();
    Die();
    ui->SaveMeAdv();
    ASSERT_EQ(ads.Count(true), 1);
    // The offer's time stands still while the video is pending, so it cannot run out behind the
    // advert.
    EXPECT_TRUE(ui->_saveMeScreen->_slider->paused());
    // A failure uses nothing up: the bar runs again and the video can be asked for a second time.
    ads.requests.back().onFailed("NoAds");
    EXPECT_FALSE(ui->_saveMeScreen->_slider->paused());
    EXPECT_TRUE(saveMe().state());
    WaitForSkip();
    ui->SaveMeAdv();
    // Closed before its end, the video saves no one, and the offer closes with the run.
    ads.requests.back().onResult(false);
    EXPECT_FALSE(saveMe().state());
    EXPECT_EQ(runEnds, 1);
}

TEST_F(RunFlowTest, SkipWaitsForTheShowAnimationAndTimeUpEndsTheRunOnce) {
    Player::ProgressManager::playerData().Currencies.Coins = 30;
    StartRun();
    Die();
    // Comes in the same frame as the death, before canContinue() holds, so it has to be ignored.
    saveMe().SkipSaving();
    EXPECT_TRUE(saveMe().state()); // too early
    WaitForSkip();
    saveMe().SkipSaving();
    EXPECT_FALSE(saveMe().state());
    EXPECT_EQ(runEnds, 1);
    EXPECT_TRUE(ui->_resultScreen->state());
    EXPECT_EQ(Player::ProgressManager::playerData().Currencies.Coins, 30); // nothing was paid
}

TEST_F(RunFlowTest, AHitDeathShowsTheOfferAndASkipEndsTheRunOnTheResultScreen) {
    auto& player = Player::ProgressManager::playerData();
    ASSERT_NO_FATAL_FAILURE(PlayAHitDeathToTheResult());
    EXPECT_EQ(runEnds, 1);
    EXPECT_EQ(player.Currencies.Coins, 4); // the run's coins are kept
    // Not an exact match, because the score can go on rising between the top-up to 300 and the
    // death.
    EXPECT_GE(player.HighScore, 300);
}

/// The run scene started on its own (a tool, --scene MainScene): no application object.
class RunOnItsOwnTest : public RunFlowTest {
protected:
    // Set in the constructor because SetUp() reads it.
    RunOnItsOwnTest() { withApp = false; }
};

TEST_F(RunOnItsOwnTest, AHitDeathEndsTheRunOnTheResultScreenAndWritesNothing) {
    auto& player = Player::ProgressManager::playerData();
    player.Currencies.Coins = 10;
    player.HighScore = 5;
    ASSERT_NO_FATAL_FAILURE(PlayAHitDeathToTheResult());
    EXPECT_EQ(runEnds, 1);
    // The result adds the run's 4 coins to the 10 in the record, but the record itself keeps 10
    // coins and a best score of 5.
    EXPECT_EQ(ui->resultShown()->CurrentCoins, 14);
    EXPECT_GE(ui->resultShown()->BestScore, 300);
    EXPECT_EQ(player.Currencies.Coins, 10);
    EXPECT_EQ(player.HighScore, 5);
}

TEST_F(RunFlowTest, TheOfferRunsOutAfterItsTimeOfRealTime) {
    Player::ProgressManager::playerData().Currencies.Coins = 30;
    StartRun();
    Die();
    SaveMeSlider& bar = *saveMe()._slider;
    // The bar's width shrinks from maxSliderValue, twice the minimum, down to minSliderValue. The
    // tolerance is 2% of the minimum.
    EXPECT_NEAR(bar.MaskSlider->sizeDelta().x, bar.maxSliderValue, bar.minSliderValue * 0.02f);
    EXPECT_FLOAT_EQ(bar.maxSliderValue, 2.0f * bar.minSliderValue);
    // At half speed a bar on game time would have lost only a quarter of its way after half its
    // time, a width of 1.75 times the minimum, not the 1.5 expected below.
    engine::Time::SetTimeScale(0.5f); // the bar does not care for the game's speed
    Seconds(bar._decreaseTime / 2.0f);
    EXPECT_NEAR(bar.MaskSlider->sizeDelta().x, bar.minSliderValue * 1.5f, bar.minSliderValue * 0.02f);
    EXPECT_TRUE(saveMe().state());
    Seconds(bar._decreaseTime / 2.0f + 0.1f);
    EXPECT_FALSE(saveMe().state());
    EXPECT_EQ(runEnds, 1);
    // The time that ran out must not end the run again in later frames.
    Seconds(1.0f);
    EXPECT_EQ(runEnds, 1);
}

TEST_F(RunFlowTest, TheRunEndsOnceAndItsCoinsAreAddedOnceOverARunWithTwoSaves) {
    auto& player = Player::ProgressManager::playerData();
    player.Currencies.Coins = 100;
    player.HighScore = 50;
    StartRun();
    gc->AddCoins(7);
    gc->AddScore(300 - gc->currentScore());
    Die();
    Die(); // a second sensor reports the same fall
    ui->SaveMeCoins();
    Seconds(0.5f);
    Die();
    ui->SaveMeCoins();
    Seconds(0.5f);
    EXPECT_EQ(runEnds, 0);
    EXPECT_EQ(player.Currencies.Coins, 25); // 100 - 25 - 50: the run's coins wait for its end
    EXPECT_EQ(player.HighScore, 50);
    // The run's coins are now 7 + 3 = 10, so its end brings the balance from 25 to the 35 that the
    // record and the result both show.
    gc->AddCoins(3);
    Die();
    WaitForSkip();
    saveMe().SkipSaving();
    ui->PublishNewPlayerInfo(); // the result screen's controls cannot end it twice either
    EXPECT_EQ(runEnds, 1);
    EXPECT_EQ(player.Currencies.Coins, 35);
    EXPECT_GE(player.HighScore, 300);
    ASSERT_TRUE(ui->resultShown().has_value());
    EXPECT_EQ(ui->resultShown()->CurrentCoins, 35);
    EXPECT_EQ(ui->resultShown()->BestScore, player.HighScore);
    EXPECT_EQ(ui->_resultScreen->_bestScoreText->text(), "Best Score " + std::to_string(player.HighScore));
    EXPECT_EQ(ui->_resultScreen->_currentCoins->text(), "35");
    EXPECT_EQ(ui->coinSaves(), 2);
}

TEST_F(RunFlowTest, ABoostedDeathEndsTheBoostAndTheBubble) {
    StartRun();
    gc->BoostStarted();
    ASSERT_TRUE(hero->Boosted());
    GameObject* bubble = GameObject::Find("BoostBubble");
    ASSERT_NE(bubble, nullptr);
    // Gives the bubble time to appear, so that its absence later really comes from the death.
    Seconds(0.3f);
    ASSERT_TRUE(bubble->activeSelf());
    Player::ProgressManager::playerData().Currencies.Coins = 25;
    Die();
    EXPECT_FALSE(hero->Boosted());
    EXPECT_FALSE(hero->DestroyObstacles());
    Seconds(1.0f);
    EXPECT_FALSE(bubble->activeSelf());
    // Back from the boosted 9 to the plain speed.
    EXPECT_FLOAT_EQ(gc->GetMoveSpeed(false), 6.0f);
    // Being saved must not bring back the boost that the death ended.
    ui->SaveMeCoins();
    EXPECT_FALSE(hero->Boosted());
    EXPECT_FALSE(hero->DestroyObstacles());
}

// In these cases an advert is due on multiples of three from six on: 3 is too early, 7 and 8 fall
// in between.
TEST_F(RunFlowTest, LeavingShowsAnInterstitialOnRunsSixNineAndTwelveOnly) {
    struct Case {
        int sessions;
        bool advert;
    };
    for (const Case c :
         {Case{3, false}, Case{6, true}, Case{7, false}, Case{8, false}, Case{9, true}, Case{12, true}}) {
        ads.requests.clear();
        Player::ProgressManager::playerData().Sessions = c.sessions;
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene"));
        // Each case loads a new run, and the previous interface went with its scene.
        ui = GameObject::FindObjectOfType<UIController>();
        engine::Application::RunFrame();
        // For the case of 6 the run start has made it 7, which would hide the advert that is due.
        Player::ProgressManager::playerData().Sessions = c.sessions; // the run start counted one
        ui->PublishNewPlayerInfo();
        // Before the result screen allows continuing only a due advert starts.
        ui->GoBackToMenu();
        EXPECT_EQ(ads.Count(false), c.advert ? 1 : 0) << c.sessions;
        EXPECT_EQ(ui->waitingForInterstitial(), c.advert) << c.sessions;
        if (c.advert) {
            engine::Application::RunFrame();
            EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainScene"); // held back
            // An interstitial gives no reward, so false is an ordinary close and the way to the
            // menu is free.
            ads.requests.back().onResult(false);                                   // closed
            engine::Application::RunFrames(2);
            EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), UIController::kMenuScene) << c.sessions;
        }
    }
}

TEST_F(RunFlowTest, TheResultScreenLeavesOnlyOnceItsAnimationAllowsIt) {
    // Too few sessions for an advert, even after the run start counts one more, so CanContinue
    // alone holds the screen back.
    Player::ProgressManager::playerData().Sessions = 1;
    StartRun();
    ui->PublishNewPlayerInfo();
    ui->GoBackToMenu();
    engine::Application::RunFrame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "MainScene");
    ASSERT_TRUE(RunUntil([this] { return ui->_resultScreen->CanContinue; }, 120));
    ui->GoBackToMenu();
    engine::Application::RunFrame();
    EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), UIController::kMenuScene);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

/// A first run: the tutorial is not finished yet.
class RunFlowTutorialTest : public RunFlowTest {
protected:
    // Set in the constructor, so that it holds before SetUp() prepares the scene.
    RunFlowTutorialTest() { tutorialLessons = true; }
};

TEST_F(RunFlowTutorialTest, TheTutorialHintLetsGoAfterThreeSecondsOfRealTimeAndSlowsTheGameMeanwhile) {
    TutorialController* tutorial = TutorialController::Instance();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->currentState(), TutorialState::Jump);
    StartRun();
    GameObject* jumpHint = &GameObject::Find("TutorialScreen")->transform().Find("Jump")->gameObject();
    tutorial->ResolveState(); // the first zone
    EXPECT_TRUE(jumpHint->activeSelf());
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.02f); // never below
    // 0.6 + 2.3 = 2.9 s, just before the hint lets go. The next 0.2 s bring it to 3.1 s, past the
    // limit of three.
    Seconds(2.3f);
    EXPECT_EQ(tutorial->currentState(), TutorialState::Jump);
    Seconds(0.2f);
    EXPECT_EQ(tutorial->currentState(), TutorialState::Crouch);
    EXPECT_FALSE(jumpHint->activeSelf());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    // A hint that times out moves on to the next lesson, but the tutorial does not count as
    // finished.
    EXPECT_NE(Player::ProgressManager::playerData().TutorialState, TutorialState::End);
}

TEST_F(RunFlowTutorialTest, TheTutorialIsFinishedAndSavedOnceAndLaterRunsGoWithoutIt) {
    int fullSaves = 0;
    // The event is static and the listener refers to a local counter, so the token is kept to
    // remove it before the test ends.
    auto token = Player::ProgressManager::OnDataChanged.Add([&](const auto&) { ++fullSaves; });
    TutorialController* tutorial = TutorialController::Instance();
    StartRun();
    tutorial->ResolveState();
    Seconds(0.6f);
    hero->TurnOnState(CharacterStateEnum::Jumped); // the player jumps
    engine::Application::RunFrame();
    // Making the move ends the lesson at once, long before the three seconds are up.
    EXPECT_EQ(tutorial->currentState(), TutorialState::Crouch);
    tutorial->ResolveState(); // the second zone: slow at once
    engine::Application::RunFrame();
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.02f);
    hero->TurnOnState(CharacterStateEnum::CrouchOn);
    engine::Application::RunFrame();
    EXPECT_EQ(tutorial->currentState(), TutorialState::End);
    EXPECT_EQ(Player::ProgressManager::playerData().TutorialState, TutorialState::End);
    EXPECT_EQ(fullSaves, 1);
    tutorial->ResolveState(); // a zone reached after the end
    // Longer than a hint lasts, so a lesson wrongly started after the end would have shown itself
    // by a save or a slowed game.
    Seconds(4.0f);
    EXPECT_EQ(fullSaves, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    Player::ProgressManager::OnDataChanged.Remove(token);

    // Looks for the word "tutorial" in the names of the placed patterns and passes over empty
    // entries.
    auto hasTutorial = [] {
        for (const auto& p : GameObject::FindObjectOfType<PlatformsController>()->existingPatterns())
            if (p && p->gameObject().name().find("tutorial") != std::string::npos)
                return true;
        return false;
    };
    // The second run takes the finished state from the player record. The controller is fetched
    // again, because the earlier pointer belongs to the first scene.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("MainScene"));
    engine::Application::RunFrames(2);
    EXPECT_FALSE(hasTutorial());
    EXPECT_EQ(TutorialController::Instance()->currentState(), TutorialState::End);
}

// The counterpart to the check above: with the lessons open the stretch is there, so its absence
// later means something.
TEST_F(RunFlowTutorialTest, TheFirstRunPlacesTheTutorialStretch) {
    engine::Application::RunFrames(2);
    bool found = false;
    for (const auto& p : GameObject::FindObjectOfType<PlatformsController>()->existingPatterns())
        found = found || (p && p->gameObject().name().find("tutorial") != std::string::npos);
    EXPECT_TRUE(found);
}

TEST_F(RunFlowTest, ThePauseMenuSwitchesMusicAndEffectsAtOnceAndShowsItsButtonsInTurn) {
    StartRun();
    PauseMenu& menu = *ui->_pauseScreen;
    ui->PauseGame();
    engine::Application::RunFrame();
    ASSERT_EQ(menu._buttonAnimators.size(), 4u);
    // Buttons come up one after another although the time scale is 0: the first after a frame, the
    // second within 0.15 s, the fourth still hidden then but up within 0.5 s.
    EXPECT_TRUE(menu._buttonAnimators[0]->GetBool("show"));
    EXPECT_FALSE(menu._buttonAnimators[1]->GetBool("show"));
    Seconds(0.15f);
    EXPECT_TRUE(menu._buttonAnimators[1]->GetBool("show"));
    EXPECT_FALSE(menu._buttonAnimators[3]->GetBool("show"));
    Seconds(0.35f);
    EXPECT_TRUE(menu._buttonAnimators[3]->GetBool("show"));

    // Refers to the settings in the player record, so each switch can be seen there without
    // closing the menu.
    auto& settings = Player::ProgressManager::playerData().Settings;
    ASSERT_TRUE(settings.MusicOn);
    menu.SwitchMusic();
    EXPECT_FALSE(settings.MusicOn);
    EXPECT_TRUE(menu._musicOff->activeSelf());
    EXPECT_FALSE(menu._musicOn->activeSelf());
    menu.SwitchSounds();
    EXPECT_FALSE(settings.SoundsOn);
    menu.SwitchSounds();
    EXPECT_TRUE(settings.SoundsOn);
}

TEST_F(RunFlowTest, ThePopUpIgnoresPressesWhileItBouncesAndHidesAfterClosing) {
    StartRun();
    auto* popUp = GameObject::FindObjectOfType<MainScenePopUp>(true);
    ASSERT_NE(popUp, nullptr);
    ui->PauseGame(); // time scale 0: the pop-up counts real time
    popUp->SwitchScreen();
    EXPECT_TRUE(popUp->state());
    popUp->SwitchScreen();
    popUp->TurnOff();
    EXPECT_TRUE(popUp->state()); // ignored while it bounces in
    Seconds(0.1f);
    // The bounce overshoots full size on the way in; 0.45 s after opening it has settled at 1 and
    // presses count again.
    EXPECT_GT(popUp->_base->transform().localScale().x, 1.0f);
    Seconds(0.35f);
    EXPECT_FLOAT_EQ(popUp->_base->transform().localScale().x, 1.0f);
    EXPECT_FALSE(popUp->pressed());
    popUp->TurnOff();
    // The press is noted at once, but state() and the canvas go off only after the closing
    // animation.
    EXPECT_TRUE(popUp->pressed());
    Seconds(0.6f);
    EXPECT_FALSE(popUp->state());
    EXPECT_FALSE(popUp->_popUpCanvas->activeSelf());
}

/// The run with the application object holding a real ads manager (the settings of
/// assets/data/ads.json) over the local ad network, whose shown ads close themselves as with
/// --ads-auto-close; the network is reachable.
class RunFlowAdsTest : public RunSceneTest {
protected:
    void SetUp() override {
        // Network state, auto-close and the ads module are set before the base fixture brings up
        // the scene. The first two are static, so TearDown() puts them back for other tests.
        engine::Network::ForceReachability(true);
        engine::AdsModule::autoCloseRequested = true;
        engine::Application::AddModule(std::make_unique<engine::AdsModule>());
        RunSceneTest::SetUp();
        GameObject* app = GameObject::Create("AppController");
        app->SetTag(AppController::TAG);
        auto* controller = app->AddComponent<AppController>();
        // The interface reaches this manager through the application object, so the assignment
        // makes it the one used for the video.
        controller->AdsManager = Services::Ads::AddAdsManager(*app);
        ASSERT_TRUE(controller->AdsManager);
        ui = GameObject::FindObjectOfType<UIController>();
        Player::ProgressManager::playerData().UserId = "player-1";
    }
    void TearDown() override {
        RunSceneTest::TearDown();
        engine::AdsModule::autoCloseRequested = false;
        engine::Network::ForceReachability(std::nullopt);
    }
    UIController* ui = nullptr;
};

TEST_F(RunFlowAdsTest, TheVideoSaveGoesThroughTheApplicationsAdsManagerOnceARun) {
    StartRun();
    // Makes sure the save below goes through this manager; this fixture installs no recorder in
    // its place.
    ASSERT_EQ(UIController::FindAdsManager(), AppController::GetInstance()->AdsManager.get());
    // A video has to be loaded before it can be shown, so the hero dies only once one is ready.
    ASSERT_TRUE(RunUntil(
        [] { return UIController::FindAdsManager()->IsReady(Services::Ads::AdType::RewardedVideo); }, 1200));
    hero->TurnOnState(CharacterStateEnum::Dead);
    hero->PublishPlayerDead();
    ASSERT_TRUE(ui->_saveMeScreen->state());
    ui->SaveMeAdv();
    // The ad holds the game while it is up and closes itself as watched to the end.
    ASSERT_TRUE(RunUntil([this] { return !ui->_saveMeScreen->state(); }, 1200));
    EXPECT_EQ(ui->videoSaves(), 1);
    EXPECT_FALSE(hero->IsDead());
    // The one video save of this run is now spent.
    EXPECT_TRUE(ui->_saveMeScreen->adSaveUsed());
}
