/*
 * Tests the settings screen and the about panel through the real menus. A switch changes the mixer
 * and the record in memory at once, while the announcement that the "Settings" part changed waits
 * until the player leaves or SaveSettings is called; the fixture collects these announcements in
 * stored. The about panel tests hold or tap the logo and compare the links passed to the recording
 * launcher. Focus and keys are tested at the end, with injected key presses instead of direct
 * button calls.
 */
#include "game/menus/SettingScreen.h"

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/Settings.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SoundSystem.h"
#include "game/menus/FrontendPopUpScreen.h"
#include "game/menus/FrontendToggleButton.h"
#include "game/player/DataPart.h"
#include "tests/game/menus/MenuScreensTest.h"

#include <gtest/gtest.h>

using Player::ProgressManager;
using Zorv::Audio::Hidden::SoundSystem;

namespace {

class SettingScreenTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        settings = Find<SettingScreen>();
        ASSERT_NE(settings, nullptr);
        // Subscribed after the base SetUp has built the menus, so stored starts with what happens
        // from here on.
        ProgressManager::OnDataPartChanged.Add(
            [this](const auto& part) { stored.push_back(part.FieldName); });
        controller->GoToSettingsScreen();
        engine::Application::RunFrames(2);
    }
    const auto& Stored() const { return ProgressManager::playerData().Settings; }

    SettingScreen* settings = nullptr;
    std::vector<std::string> stored;
};

TEST_F(SettingScreenTest, TheSwitchesReachTheMixerAtOnceAndTheRecordWhenThePlayerLeaves) {
    struct Case {
        const char* toggle;
        const char* group;
        // A pointer to member lets one loop body check either setting, read as Stored().*c.field.
        bool ZorvGames::InnerPlayer::PlayerLocalSettings::*field;
    };
    for (const Case c :
         {Case{"MusicToggle", "Music", &ZorvGames::InnerPlayer::PlayerLocalSettings::MusicOn},
          Case{"SoundsToggle", "SFX", &ZorvGames::InnerPlayer::PlayerLocalSettings::SoundsOn}}) {
        ASSERT_NEAR(SoundSystem::GetVolume(c.group), 1.0f, 1e-3) << c.group;
        ASSERT_TRUE(Press(c.toggle));
        EXPECT_NEAR(SoundSystem::GetVolume(c.group), 0.0f, 1e-3) << c.group << " is silent at once";
        EXPECT_FALSE(Stored().*c.field) << c.group;
        EXPECT_TRUE(settings->needSaving());
        // The field above has already changed; what is still due is the announcement, which
        // needSaving() keeps pending.
        EXPECT_TRUE(stored.empty()) << "not stored before the player leaves";

        ASSERT_TRUE(Press("SettingsBackButton"));
        EXPECT_EQ(stored, std::vector<std::string>{"Settings"});
        EXPECT_FALSE(settings->needSaving());
        EXPECT_EQ(controller->currentScreen(), controller->_mainScreen.get());

        // Each round ends on the settings screen with the switch on and stored empty, which is the
        // state the next round asserts at its start.
        controller->GoToSettingsScreen();
        ASSERT_TRUE(Press(c.toggle));
        EXPECT_NEAR(SoundSystem::GetVolume(c.group), 1.0f, 1e-3) << c.group << " back on";
        EXPECT_TRUE(Stored().*c.field);
        stored.clear();
        settings->SaveSettings();
        EXPECT_EQ(stored, std::vector<std::string>{"Settings"});
        stored.clear();
        // The first save cleared the pending mark, so this one must announce nothing.
        settings->SaveSettings();
        EXPECT_TRUE(stored.empty()) << "nothing changed since the last save";
    }
}

TEST_F(SettingScreenTest, TheKnobSlidesToItsSideInATenthOfASecond) {
    auto* music = settings->_musicToggle.get();
    ASSERT_TRUE(music->currentState);
    EXPECT_EQ(music->toggle->anchoredPosition(), music->togglePositionOn);
    ASSERT_TRUE(Press("MusicToggle"));
    // Two frames of 20 ms are 0.04 s, less than half of the 0.1 s slide, so the knob is between
    // its two ends while the texts have already swapped.
    engine::Application::RunFrames(2);
    const float mid = music->toggle->anchoredPosition().x;
    EXPECT_LT(mid, music->togglePositionOn.x);
    EXPECT_GT(mid, music->togglePositionOff.x) << "still on its way";
    EXPECT_TRUE(music->OffText->enabled());
    EXPECT_FALSE(music->OnText->enabled());
    // Five more frames make 0.14 s in all, past the end of the slide.
    RunSeconds(0.1);
    EXPECT_EQ(music->toggle->anchoredPosition(), music->togglePositionOff);
}

class SettingScreenStoredOffTest : public SettingScreenTest {
protected:
    // Called from the base SetUp before the menus are built. The two values differ, so a mix-up of
    // the music and sound switches would show.
    void PrepareRecord(ZorvGames::InnerPlayer::PlayerData& record) override {
        record.Settings.MusicOn = false;
        record.Settings.SoundsOn = true;
    }
};

TEST_F(SettingScreenStoredOffTest, TheStoredSettingsSetTheSwitchesAndTheMixerWhenTheMenusOpen) {
    EXPECT_FALSE(settings->_musicToggle->currentState);
    EXPECT_TRUE(settings->_soundsToggle->currentState);
    EXPECT_NEAR(SoundSystem::GetVolume("Music"), 0.0f, 1e-3);
    EXPECT_NEAR(SoundSystem::GetVolume("SFX"), 1.0f, 1e-3);
    // Setting the switches from the record must not go through the path of a player's press, or
    // merely opening the menus would leave something to save.
    EXPECT_FALSE(settings->needSaving()) << "applying the record is no change";
}

class AboutPanelTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        // The hosts are set after the scene is built, so the links have to be put together when
        // they are opened, not when the menus are made.
        engine::Settings::Set("links.storeHost", "store.example.test");
        engine::Settings::Set("links.makerHost", "maker.example.test");
        popUp = Find<FrontendPopUpScreen>();
        ASSERT_NE(popUp, nullptr);
        controller->GoToSettingsScreen();
    }
    FrontendPopUpScreen* popUp = nullptr;
};

TEST_F(AboutPanelTest, ATapOnTheMakersLogoOpensTheMakersPageAndAHoldOpensTheAboutPanel) {
    popUp->StartTimerTillAbout();
    // 15 frames, short enough to count as a tap: the release opens the page, and the panel stays
    // shut.
    RunSeconds(0.3);
    popUp->StopTimerTillAbout();
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.example.test/"});
    EXPECT_FALSE(popUp->isShown());

    opened.clear();
    popUp->StartTimerTillAbout();
    // 155 frames, long enough for the panel to open by itself while the logo is still held.
    RunSeconds(3.1);
    EXPECT_TRUE(popUp->isShown());
    EXPECT_TRUE(popUp->_aboutUi->activeSelf());
    EXPECT_TRUE(popUp->canClose());
    // The release after a full hold must not be taken for a tap as well.
    popUp->StopTimerTillAbout();
    EXPECT_TRUE(opened.empty()) << "a full hold opens no page";

    ASSERT_TRUE(Press("OkButton"));
    // The panel may take some frames to close, so this waits for it instead of checking right
    // after the press.
    ASSERT_TRUE(RunUntil([&] { return !popUp->isShown(); }));
    EXPECT_FALSE(popUp->_aboutUi->activeSelf());
}

TEST_F(AboutPanelTest, RateUsOpensTheStoreAppAndFallsBackToTheStoresWebPageOnTheConfiguredHost) {
    ASSERT_TRUE(Press("AboutButton"));
    ASSERT_TRUE(popUp->_aboutUi->activeSelf());
    ASSERT_TRUE(Press("RateUsButton"));
    // The launcher refuses the market link by default but still records it, so both attempts
    // appear, in the order they were made.
    EXPECT_EQ(opened, (std::vector<std::string>{
                          "market://details?id=com.zorv.pawbolt",
                          "https://store.example.test/store/apps/details?id=com.zorv.pawbolt"}));
    opened.clear();
    // Now the first link succeeds, and the web page must not be opened on top of it.
    failMarketLinks = false;
    ASSERT_TRUE(Press("RateUsButton"));
    EXPECT_EQ(opened, std::vector<std::string>{"market://details?id=com.zorv.pawbolt"});
    opened.clear();
    ASSERT_TRUE(Press("MakerPageButton"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://maker.example.test/"});
}

TEST_F(AboutPanelTest, AMakerHostThatIsNotAHostIsReplacedByTheDefaultWithAWarning) {
    // The slash and the question mark make this more than a host name; pasted into an address,
    // they would start a path and a query.
    engine::Settings::Set("links.makerHost", "evil.test/x?y");
    // The capture has to exist before the call, or the warning would be missed.
    engine::LogCapture log;
    EXPECT_EQ(FrontendPopUpScreen::MakerPageUrl(), "https://zorv.games/");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "links.makerHost"));
}

} // namespace

namespace {

TEST_F(SettingScreenTest, TheKeysAloneSwitchTheMusicOffAndLeaveTheSettings) {
    auto* nav = engine::FocusNavigator::current();
    ASSERT_NE(nav, nullptr);
    const auto key = [](engine::KeyCode k) {
        // Press and release are both injected before the frame runs, so one frame handles the
        // whole key stroke.
        engine::Input::InjectKey(k, true);
        engine::Input::InjectKey(k, false);
        engine::Application::RunFrame();
    };
    engine::Application::RunFrame();
    ASSERT_NE(nav->selected(), nullptr) << "a button of the settings has the focus";
    // Walks the focus with up to three steps right and then three down. The selection is compared
    // before each key, so nothing is pressed once the music switch has the focus.
    for (int i = 0; i < 6 && nav->selected() != ButtonNamed("MusicToggle"); ++i) {
        key(i < 3 ? engine::KeyCode::RightArrow : engine::KeyCode::DownArrow);
    }
    ASSERT_EQ(nav->selected(), ButtonNamed("MusicToggle"));
    key(engine::KeyCode::Return);
    EXPECT_FALSE(Stored().MusicOn);
    EXPECT_NEAR(SoundSystem::GetVolume("Music"), 0.0f, 1e-3);
    key(engine::KeyCode::Escape);
    EXPECT_EQ(controller->currentScreen(), controller->_mainScreen.get());
    // Exactly one entry: switching the music by Return announced nothing, and leaving did so once.
    EXPECT_EQ(stored, std::vector<std::string>{"Settings"}) << "leaving by Escape stores the settings";
}

} // namespace
