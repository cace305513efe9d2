/*
 * Drives the real menu scene through six visits with the autopilot on and compares its counters
 * with the player record. Each visit loads "Frontend" and runs frames until "MainScene" is active.
 * The autopilot and the record carry over from one visit to the next, so the expected numbers
 * depend on the order and count of the visits.
 */
#include "engine/ads/AdsModule.h"
#include "game/autopilot/MenuAutopilot.h"
#include "game/run/RunControls.h"
#include "tests/game/menus/MenuScreensTest.h"

#include <gtest/gtest.h>

using Player::ProgressManager;

namespace {

class MenuAutopilotScreensTest : public MenuScreensTest {
protected:
    void TearDown() override {
        // Both flags are static and outlive the test; left set, they would steer the tests that
        // run after it.
        RunControls::autoplay = false;
        engine::AdsModule::autoCloseRequested = false;
        MenuScreensTest::TearDown();
    }
    /// One visit of the menus with the autopilot, until it has started the run.
    void Visit(int visit) {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Frontend")) << "visit " << visit;
        // With the fixture's 20 ms frame, 2000 frames give a visit 40 s of game time.
        ASSERT_TRUE(RunUntil([] { return ActiveScene() == "MainScene"; }, 2000)) << "visit " << visit;
    }
};

TEST_F(MenuAutopilotScreensTest, AutoplayReadsTheComicWatchesAFreeVideoTogglesTheMusicAndLaterSkips) {
    RunControls::autoplay = true;
    engine::AdsModule::autoCloseRequested = true;
    const int coins = ProgressManager::playerData().Currencies.Coins;
    for (int visit = 1; visit <= 4; ++visit)
        Visit(visit);
    const MenuAutopilot* pilot = MenuAutopilot::Instance();
    // The same pointer is read again after visits 5 and 6, so the autopilot has to survive scene
    // loads.
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->comicsRead(), 4) << "no run counted a session, so no skip was offered";
    EXPECT_EQ(pilot->shopVisits(), 1) << "the third visit";
    EXPECT_EQ(pilot->videosWatched(), 1);
    EXPECT_EQ(network->shows, 1);
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, coins + 50);
    // The record's count stands at 2 after one video, so it is not the same number as
    // videosWatched().
    EXPECT_EQ(ProgressManager::playerData().RewardVideoCount, 2);
    EXPECT_EQ(pilot->settingsVisits(), 1) << "the fourth visit";
    EXPECT_EQ(pilot->leaderboardVisits(), 2) << "the second and the fourth visit";
    EXPECT_TRUE(ProgressManager::playerData().Settings.MusicOn) << "off and on again";
    EXPECT_FALSE(ProgressManager::playerData().Settings.ComicSkiped);

    // From the skip threshold on the autopilot skips, and the comic stays skipped.
    ProgressManager::playerData().Sessions = ProgressManager::gameData().sessionsToSkipIntro;
    Visit(5);
    EXPECT_EQ(pilot->comicsSkipped(), 1);
    EXPECT_TRUE(ProgressManager::playerData().Settings.ComicSkiped);
    Visit(6);
    EXPECT_EQ(pilot->comicsSkipped(), 1) << "a skipped comic is not shown again";
    EXPECT_EQ(pilot->comicsRead(), 4);
}

} // namespace
