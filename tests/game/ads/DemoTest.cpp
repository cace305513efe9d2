/*
 * Drives the Demo screen's own methods against a real AdsManager and checks what the player would
 * see: the status label, the coloured result line, the buttons' enabled state and the log. Each
 * behaviour test builds the manager first, then the demo, then initialises through the demo and
 * loads before it shows. The status label and buttons are checked after a frame has run, while the
 * result line is checked right after the show call. The last test builds the same screen through
 * its registered scene instead.
 */
#include "game/ads/Demo.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/scenes/SceneRegistry.h"
#include "tests/game/ads/AdsTest.h"

#include <gtest/gtest.h>

using namespace Services::Ads;

namespace {

class DemoTest : public AdsTest {
protected:
    /// A demo with its labels and buttons over a manager of these networks.
    Demo* MakeDemo(std::vector<AdsSettings::ProviderData> networks) {
        // Auto start is off, so the providers are set up by hand below and initialisation waits
        // until a test asks the demo for it.
        AdsSettings s = NoAutoStart();
        s.providers = std::move(networks);
        AdsManager* ads = MakeManager(s);
        ads->SetupProviders(s);
        engine::GameObject* go = engine::GameObject::Create("Demo");
        auto* demo = go->AddComponent<Demo>();
        // The manager has to exist before the demo is added, since the demo is expected to hold it
        // as soon as AddComponent returns.
        EXPECT_EQ(demo->adsManager.get(), ads) << "it finds the scene's manager";
        demo->status = go->AddComponent<engine::Text>();
        demo->result = engine::GameObject::Create("result")->AddComponent<engine::Text>();
        // The loop goes over the addresses of the demo's fields, so each assignment fills the
        // field itself and not a copy.
        for (auto* b : {&demo->buttonInit, &demo->buttonLaodInt, &demo->buttonLoadRew, &demo->buttonShowInt,
                        &demo->buttonShowRew})
            *b = engine::GameObject::Create("button")->AddComponent<engine::Button>();
        return demo;
    }
};

} // namespace

TEST_F(DemoTest, TheStatusTextNamesTheFlagProvidersAndStates) {
    EXPECT_EQ(Demo::StatusText(false, Provider::None, AdState::None, Provider::None, AdState::None),
              "<b>INIT:</b>\nFalse\n\n\n\n\n\n<b>INTERSTITIAL:</b>\nNone "
              "(None)\n\n\n\n\n\n<b>REWARDED:</b>\nNone (None)");
    EXPECT_EQ(Demo::StatusText(true, Provider::IronSource, AdState::Loading, Provider::AdMob,
                               AdState::NoConnection),
              "<b>INIT:</b>\nTrue\n\n\n\n\n\n<b>INTERSTITIAL:</b>\nIronSource "
              "(Loading)\n\n\n\n\n\n<b>REWARDED:</b>\n"
              "AdMob (NoConnection)");
}

TEST_F(DemoTest, ItsButtonsDriveTheManagerAndFollowTheStates) {
    Demo* demo = MakeDemo({Network(Provider::AdMob)});
    engine::Application::RunFrame();
    EXPECT_TRUE(demo->buttonInit->interactable());
    // The operation is found by its name as text, and true means that it was found. Initialising
    // takes several frames, hence the wait that follows.
    EXPECT_TRUE(demo->CallOperation("InitAds"));
    ASSERT_TRUE(RunUntil([&] { return demo->adsManager->isInitialized(); }));
    // RunUntil returns as soon as its condition holds, without a further frame, so one more is run
    // for the label and buttons to catch up.
    engine::Application::RunFrame();
    EXPECT_FALSE(demo->buttonInit->interactable());
    EXPECT_NE(demo->status->text().find("<b>INIT:</b>\nTrue"), std::string::npos);
    EXPECT_NE(demo->status->text().find("None (None)"), std::string::npos)
        << "Init(false, false) preloads nothing";

    demo->LoadInterstitial();
    engine::Application::RunFrame();
    // AdMob is ready without loading: its state stays Init, so loading stays offered.
    EXPECT_NE(demo->status->text().find("<b>INTERSTITIAL:</b>\nAdMob (Init)"), std::string::npos);
    EXPECT_TRUE(demo->buttonLaodInt->interactable());
    EXPECT_TRUE(demo->buttonShowInt->interactable());

    // No frame runs between the show call and the checks: AdMob's outcome arrives inside the call.
    engine::LogCapture log;
    demo->ShowInterstitial();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[DEMO] Showed Interstitial ? True"));
    EXPECT_EQ(demo->result->text(), "<color=#6CCB4E>AdMob</color> Interstitial Showed!");
    demo->LoadRewarded();
    demo->ShowRewarded();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "[DEMO] Showed RewardedVideo ? True"));
    EXPECT_EQ(demo->result->text(), "<color=#6CCB4E>AdMob</color> RewardedVideo Showed!");
}

TEST_F(DemoTest, FailuresShowInRed) {
    Demo* demo = MakeDemo({Network(Provider::AdColony)});
    demo->InitAds();
    ASSERT_TRUE(RunUntil([&] { return demo->adsManager->isInitialized(); }));
    demo->LoadInterstitial();
    demo->LoadRewarded();
    engine::LogCapture log;
    // AdColony initialises but has no ad to show, so both kinds fail with NoAds within the call,
    // and the result names the network in red instead of green.
    demo->ShowInterstitial();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[DEMO] Showed Interstitial Failed! NoAds"));
    EXPECT_EQ(demo->result->text(), "<color=#EE4B4B>AdColony</color> Interstitial Fail!");
    demo->ShowRewarded();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[DEMO] Showed RewardedVideo Failed! NoAds"));
    EXPECT_EQ(demo->result->text(), "<color=#EE4B4B>AdColony</color> RewardedVideo Fail!");
}

TEST_F(DemoTest, TheAdsDemoSceneBuildsTheScreenOverTheGamesSettings) {
    // The scenes must be registered before one can be loaded by name.
    RegisterGameScenes();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("AdsDemo"));
    engine::Application::RunFrames(2);
    auto* demo = engine::GameObject::FindObjectOfType<Demo>();
    // This has to be an ASSERT, as the pointer is dereferenced from here on.
    ASSERT_NE(demo, nullptr);
    ASSERT_TRUE(demo->adsManager);
    EXPECT_TRUE(demo->adsManager->gameObject().CompareTag("AppController"));
    for (auto* b : {&demo->buttonInit, &demo->buttonLaodInt, &demo->buttonLoadRew, &demo->buttonShowInt,
                    &demo->buttonShowRew})
        EXPECT_TRUE(*b);
    EXPECT_NE(demo->status->text().find("<b>INTERSTITIAL:</b>"), std::string::npos);
    EXPECT_FALSE(engine::Application::isQuitting());
}
