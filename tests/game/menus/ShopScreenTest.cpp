/*
 * Drives the shop's free-coins item through the real menu scene with a clock (now), an ad network
 * and a player record that the tests can set or read. Watch() plays one whole round: press, wait
 * for the ad's outcome, close the pop-up. The tests then compare the stored end of the period, the
 * videos left, the coins and the item's caption. The clock does not follow the frames: a test
 * moves now by hand and then runs frames so that the display can catch up. A plain test at the end
 * checks the countdown's text format without a scene.
 */
#include "game/menus/ShopScreen.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/menus/FrontendPopUpScreen.h"
#include "game/menus/StoreItem.h"
#include "tests/game/menus/MenuScreensTest.h"

#include <gtest/gtest.h>

using Player::ProgressManager;
using Services::Ads::AdState;

namespace {

// Eight hours in seconds, 28800, the unit of the times in the player record.
constexpr std::int64_t PERIOD = 8 * 60 * 60;

class ShopScreenTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        shop = Find<ShopScreen>();
        ASSERT_NE(shop, nullptr);
        item = shop->RewardItem();
        ASSERT_NE(item, nullptr);
        saves = 0;
        // Subscribed after the base set-up, so changes raised while the scene is being built are
        // not counted in saves.
        ProgressManager::OnDataChanged.Add([this](const auto&) { ++saves; });
        controller->GoToShop();
        engine::Application::RunFrames(2);
    }

    /// Presses the free-coins button and waits for the outcome and the pop-up's result.
    void Watch() {
        // A failed ASSERT leaves this function but not the calling test, so the caller's own
        // checks still run after a broken round.
        auto* popUp = Find<FrontendPopUpScreen>();
        ASSERT_TRUE(Press("FreeCoinsButton"));
        ASSERT_TRUE(RunUntil([&] { return !shop->isRequesting(); }));
        ASSERT_TRUE(popUp->canClose());
        // The player closes the pop-up; the shop's controls come back.
        ASSERT_TRUE(Press("OkButton"));
        ASSERT_TRUE(RunUntil([&] { return !popUp->isShown(); }));
        // Two more frames let the shop react to the closed pop-up before the caller reads the
        // button and the caption.
        engine::Application::RunFrames(2);
    }
    std::string Caption() const { return item->PriceText->text(); }
    bool ButtonOn() const { return item->ButtonEventTrigger->interactable(); }
    const ZorvGames::InnerPlayer::PlayerData& Player() const { return ProgressManager::playerData(); }

    ShopScreen* shop = nullptr;
    StoreItem* item = nullptr;
    int saves = 0;
};

TEST_F(ShopScreenTest, ThreeVideosAPeriodThenACountdownToTheFirstSecondAfter) {
    const int coins = Player().Currencies.Coins;
    ASSERT_TRUE(ButtonOn());
    EXPECT_EQ(Caption(), "FREE");

    Watch();
    // RewardCoinsLastTime holds the end of the period, not the moment of the last video: now is
    // still START here, so the first video stores START + 28800.
    EXPECT_EQ(Player().RewardCoinsLastTime, START + PERIOD) << "the first video starts the period";
    EXPECT_EQ(Player().RewardVideoCount, 2);
    EXPECT_EQ(Player().Currencies.Coins, coins + 50);
    EXPECT_EQ(saves, 1) << "one save per watched video";
    EXPECT_TRUE(ButtonOn());

    now += 600;
    Watch();
    now += 600;
    Watch();
    EXPECT_EQ(network->shows, 3);
    EXPECT_EQ(Player().Currencies.Coins, coins + 150);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(Player().RewardVideoCount, 0);
    EXPECT_EQ(Player().RewardCoinsLastTime, START + PERIOD) << "later videos keep the period's end";
    EXPECT_FALSE(ButtonOn()) << "the third video uses the period up";
    EXPECT_TRUE(item->ButtonDeactivated->activeSelf());
    EXPECT_EQ(item->look(), StoreItem::Look::CountingDown);
    // Two steps of 600 s have passed since the period began: 28800 - 1200 = 27600 s, which is 7 h
    // 40 min.
    EXPECT_EQ(Caption(), "7:40:00");
    EXPECT_FALSE(Press("FreeCoinsButton")) << "a disabled item cannot be pressed";

    // The period's last second, then the first second after it, without reopening the shop.
    now = START + PERIOD - 1;
    // Just over a second of frames, so that the running countdown takes its caption from the moved
    // clock.
    RunSeconds(1.1);
    EXPECT_EQ(Caption(), "0:00:01");
    EXPECT_FALSE(ButtonOn());
    now = START + PERIOD;
    RunSeconds(1.1);
    EXPECT_EQ(Caption(), "FREE");
    EXPECT_TRUE(ButtonOn());
    EXPECT_FALSE(item->ButtonDeactivated->activeSelf());
    // With the counter at 0, the countdown ends at START + PERIOD itself and refills it; the next
    // test pins that a counter of 2 is kept when the shop opens at that same second.
    EXPECT_EQ(Player().RewardVideoCount, 3);

    // A new period starts with the next video.
    now += 5;
    Watch();
    // The new period is counted from the video, 5 s after the old one ended, not from the old end.
    EXPECT_EQ(Player().RewardCoinsLastTime, START + PERIOD + 5 + PERIOD);
    EXPECT_EQ(Player().RewardVideoCount, 2);
}

TEST_F(ShopScreenTest, OpeningTheShopAfterThePeriodEndedGivesThreeVideosAgain) {
    Watch();
    ASSERT_EQ(Player().RewardVideoCount, 2);
    controller->GoToMainScreen();
    now = START + PERIOD; // the last second of the period: still running
    controller->GoToShop();
    EXPECT_EQ(Player().RewardVideoCount, 2);
    controller->GoToMainScreen();
    now = START + PERIOD + 1;
    controller->GoToShop();
    EXPECT_EQ(Player().RewardVideoCount, 3);
    EXPECT_TRUE(ButtonOn());
}

TEST_F(ShopScreenTest, ASkippedOrFailedVideoChangesNeitherCoinsNorCounterAndSavesNothing) {
    struct Case {
        AdState outcome;
        const char* why;
    };
    // The outcomes run one after another on the same shop and record, so a used video or a save
    // left by one case would also show up in the next.
    for (const Case c : {Case{AdState::Skipped, "closed early"}, Case{AdState::NoAds, "no video to show"},
                         Case{AdState::Failed, "the network failed"}}) {
        network->outcome = c.outcome;
        const int coins = Player().Currencies.Coins;
        Watch();
        EXPECT_EQ(Player().Currencies.Coins, coins) << c.why;
        EXPECT_EQ(Player().RewardVideoCount, 3) << c.why;
        // Still 0: a period starts with a rewarded video, not with the press.
        EXPECT_EQ(Player().RewardCoinsLastTime, 0) << c.why;
        EXPECT_EQ(saves, 0) << c.why;
        EXPECT_TRUE(ButtonOn()) << c.why;
        EXPECT_EQ(item->look(), StoreItem::Look::Available) << c.why;
    }
}

TEST_F(ShopScreenTest, ThePopUpShowsProgressThenTheResultAndClosesOnlyThen) {
    auto* popUp = Find<FrontendPopUpScreen>();
    ASSERT_TRUE(Press("FreeCoinsButton"));
    engine::Application::RunFrames(2);
    EXPECT_TRUE(popUp->isShown());
    EXPECT_TRUE(popUp->_processing->activeSelf());
    EXPECT_FALSE(shop->_shopMask->activeSelf()) << "the shop cannot be pressed while a video is asked for";
    EXPECT_EQ(item->look(), StoreItem::Look::Watching);
    // A request to close must be ignored during the processing stage. The half second of frames is
    // shorter than the one-second wait before the ad is asked for, so no outcome can have arrived
    // yet.
    popUp->HidePopUp(); // nothing to close yet
    RunSeconds(0.5);
    EXPECT_TRUE(popUp->isShown());
    EXPECT_EQ(network->shows, 0) << "the video is asked for a second after the press";

    ASSERT_TRUE(RunUntil([&] { return !shop->isRequesting(); }));
    EXPECT_EQ(network->shows, 1);
    EXPECT_FALSE(popUp->_processing->activeSelf());
    EXPECT_TRUE(popUp->_purchaseSuccess->enabled());
    EXPECT_EQ(popUp->_purchaseSuccess->text(),
              "Cogratulations! \n <color=#FFA400>50</color> coins has been successfully added!");
    EXPECT_GT(shop->_particles->particleCount(), 0) << "the coin burst plays";

    popUp->HidePopUp();
    ASSERT_TRUE(RunUntil([&] { return !popUp->isShown(); }));
    EXPECT_FALSE(popUp->_purchaseSuccess->enabled());
    EXPECT_FALSE(popUp->_shopUi->activeSelf());
    EXPECT_TRUE(shop->_shopMask->activeSelf()) << "closing the pop-up gives the shop back";
}

TEST_F(ShopScreenTest, AClockSetBackNeitherUnlocksVideosNorLocksLongerThanOnePeriod) {
    Watch();
    // Back by a day with videos left: the counter stays, the period ends at most 8 hours on.
    now = START - 24 * 3600;
    controller->GoToMainScreen();
    controller->GoToShop();
    EXPECT_EQ(Player().RewardVideoCount, 2);
    // The stored end was START + 8 h, which is 32 h ahead of a clock set back by a day. Opening
    // the shop pulls it in to now + 8 h and leaves the counter alone.
    EXPECT_EQ(Player().RewardCoinsLastTime, now + PERIOD);

    Watch();
    Watch();
    ASSERT_EQ(Player().RewardVideoCount, 0);
    EXPECT_EQ(Caption(), "8:00:00");
    // Back again while the countdown runs: it never shows more than one period.
    now -= 3 * 24 * 3600;
    // This time the shop stays open, so the ticking countdown itself must pull the end in, from 80
    // h ahead to 8 h.
    RunSeconds(1.1);
    EXPECT_EQ(Caption(), "8:00:00");
    EXPECT_EQ(Player().RewardCoinsLastTime, now + PERIOD);
    EXPECT_FALSE(ButtonOn()) << "no extra video";
    controller->GoToMainScreen();
    controller->GoToShop();
    EXPECT_EQ(Player().RewardVideoCount, 0);
    EXPECT_EQ(Player().RewardCoinsLastTime, now + PERIOD) << "reopening does not lengthen the wait";
    now += PERIOD;
    RunSeconds(1.1);
    EXPECT_TRUE(ButtonOn());
}

TEST(StoreItemFormat, HoursWithoutLeadingZeroAndTwoDigitMinutesAndSeconds) {
    struct Case {
        std::int64_t seconds;
        const char* text;
    };
    // 3725 s is 1 h, 2 min and 5 s. Whole days are dropped, so 90061 s (25 h, 1 min, 1 s) gives
    // 1:01:01, and a negative time reads as zero.
    for (const Case c :
         {Case{0, "0:00:00"}, Case{59, "0:00:59"}, Case{3725, "1:02:05"}, Case{28800, "8:00:00"},
          Case{86399, "23:59:59"}, Case{90061, "1:01:01"}, Case{-5, "0:00:00"}})
        EXPECT_EQ(StoreItem::SecondsToHHMMSS(c.seconds), c.text) << c.seconds;
}

} // namespace
