/*
 * Plays the comic the two ways it can be reached and checks what it leads to. From the run button
 * it starts loading the run scene behind itself with activation held back, and the last press of
 * next releases it; from the settings it loads nothing and returns there. GoToMainScene serves
 * both steps, the first call turning to the second part and the next one leaving. ComicSkipTest
 * repeats the start with several session counts to see when the skip button appears.
 */
#include "game/menus/ComicScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "game/menus/SettingScreen.h"
#include "tests/game/menus/MenuScreensTest.h"

#include <gtest/gtest.h>

using Player::ProgressManager;

namespace {

class ComicScreenTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        comic = Find<ComicScreen>();
        ASSERT_NE(comic, nullptr);
    }
    // An empty reference counts as inactive. Only the object's own flag is read, so a hidden
    // parent does not change the answer.
    bool Active(const engine::Ref<engine::GameObject>& go) const { return go && go->activeSelf(); }

    ComicScreen* comic = nullptr;
};

TEST_F(ComicScreenTest, FromPlayTheComicLoadsTheRunBehindItAndEndsInTheRun) {
    ASSERT_TRUE(Press("RunButton"));
    EXPECT_EQ(controller->currentScreen(), comic);
    ASSERT_TRUE(comic->pendingLoad());
    EXPECT_FALSE(comic->pendingLoad()->allowSceneActivation) << "held back";
    EXPECT_FALSE(Active(comic->_firstPart));
    RunSeconds(0.14);
    EXPECT_TRUE(Active(comic->_firstPart)) << "the first part after a tenth of a second";
    EXPECT_FALSE(Active(comic->_skipButton)) << "a first session has no skip";
    ASSERT_TRUE(RunUntil([&] { return Active(comic->_nextButton); }, 200)) << "the animation shows next";
    // With activation held back a load rests at 0.9 and goes no further, so 0.9 here means the run
    // scene is ready and waiting.
    EXPECT_GE(comic->pendingLoad()->progress(), 0.9f);
    EXPECT_EQ(ActiveScene(), "Frontend");

    ASSERT_TRUE(Press("ComicNextButton"));
    EXPECT_TRUE(comic->secondPartPlayed());
    EXPECT_FALSE(Active(comic->_firstPart));
    EXPECT_TRUE(Active(comic->_secondPart));
    RunSeconds(0.5);
    EXPECT_EQ(ActiveScene(), "Frontend") << "the second part is read first";
    ASSERT_TRUE(Press("ComicNextButton"));
    ASSERT_TRUE(RunUntil([] { return ActiveScene() == "MainScene"; }, 10));
    EXPECT_NE(Named("RunSceneMarker"), nullptr);
    EXPECT_FALSE(ProgressManager::playerData().Settings.ComicSkiped) << "reading is not skipping";
}

TEST_F(ComicScreenTest, NextBeforeTheRunSceneReachedItsHoldWaitsWithASpinnerThenStartsTheRun) {
    controller->ShowComicScreen();
    // The first call only turns to the second part; the second one asks for the run.
    comic->GoToMainScene();
    comic->GoToMainScene(); // the same frame: the load has not reached 0.9 yet
    ASSERT_LT(comic->pendingLoad()->progress(), 0.9f);
    EXPECT_TRUE(comic->waitingForRun());
    EXPECT_TRUE(Active(comic->_spinner));
    EXPECT_EQ(ActiveScene(), "Frontend");
    // No further press follows: the request is remembered and carried out once the load arrives.
    ASSERT_TRUE(RunUntil([] { return ActiveScene() == "MainScene"; }, 10));
}

TEST_F(ComicScreenTest, FromTheSettingsTheComicReturnsToTheSettingsAndLoadsNothing) {
    controller->GoToSettingsScreen();
    auto* settings = Find<SettingScreen>();
    ASSERT_TRUE(Press("ComicButton"));
    EXPECT_FALSE(settings->isShown());
    EXPECT_TRUE(comic->isShown());
    EXPECT_EQ(controller->currentScreen(), settings) << "the settings stay current";
    // No run may be loading here, or leaving the comic could end in the run scene instead of the
    // settings.
    EXPECT_FALSE(comic->pendingLoad());
    RunSeconds(0.2);
    EXPECT_FALSE(Active(comic->_skipButton));
    comic->GoToMainScene();
    comic->GoToMainScene();
    EXPECT_FALSE(comic->isShown());
    EXPECT_TRUE(settings->isShown());
    // Leaving resets the part counter, which is what lets the next reading start over.
    EXPECT_FALSE(comic->secondPartPlayed());
    engine::Application::RunFrames(5);
    EXPECT_EQ(ActiveScene(), "Frontend");
    // Read again: it starts over from the first part.
    ASSERT_TRUE(Press("ComicButton"));
    RunSeconds(0.2);
    EXPECT_TRUE(Active(comic->_firstPart));
    EXPECT_FALSE(Active(comic->_secondPart));
}

class ComicSkipTest : public ComicScreenTest, public ::testing::WithParamInterface<int> {
protected:
    // The test parameter becomes the session count of the player record.
    void PrepareRecord(ZorvGames::InnerPlayer::PlayerData& record) override { record.Sessions = GetParam(); }
};

TEST_P(ComicSkipTest, SkipShowsFromTheBalanceSessionCountOnAndIsStoredForLaterRuns) {
    // Read from the balance data, so the expectation follows the threshold if that value changes.
    const int threshold = ProgressManager::gameData().sessionsToSkipIntro;
    controller->ShowComicScreen();
    RunSeconds(0.2);
    const bool skippable = GetParam() >= threshold;
    ASSERT_EQ(Active(comic->_skipButton), skippable) << GetParam() << " sessions, threshold " << threshold;
    if (!skippable)
        return;
    ASSERT_TRUE(Press("ComicSkipButton"));
    EXPECT_TRUE(ProgressManager::playerData().Settings.ComicSkiped);
    ASSERT_TRUE(RunUntil([] { return ActiveScene() == "MainScene"; }, 10));

    // Back in the menus, the run button goes straight to the run.
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend"));
    engine::Application::RunFrames(2);
    ASSERT_TRUE(Press("RunButton"));
    // The scene was loaded anew, so the fixture's comic pointer belongs to the old one and the
    // screen has to be looked up again.
    auto* again = Find<ComicScreen>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isShown());
    engine::Application::RunFrames(1);
    EXPECT_EQ(ActiveScene(), "MainScene");
}

// With a threshold of 3, the counts 0 and 2 see no skip button while 3, the limit itself, and 7
// do.
INSTANTIATE_TEST_SUITE_P(Sessions, ComicSkipTest, ::testing::Values(0, 2, 3, 7));

} // namespace
