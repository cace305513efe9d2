/*
 * Drives the ads manager from set-up to show and checks what its callbacks, its state and the log
 * report. A test calls Init() or turns AutoStart on, then runs frames until isInitialized().
 * Initialising goes through the providers one timed step after another, preloading chooses a
 * provider for a kind of ad, and a show answers through OnShow or OnFail. Lost connections,
 * missing and duplicate providers, changed odds and the host helper are covered as well.
 */
#include "engine/core/Log.h"
#include "game/ads/AdMobProvider.h"
#include "game/ads/AdsHost.h"
#include "game/ads/UnityAdsProvider.h"
#include "tests/game/ads/AdsTest.h"

#include <gtest/gtest.h>

using namespace Services::Ads;

namespace {

class AdsManagerTest : public AdsTest {};

} // namespace

TEST_F(AdsManagerTest, TheTestKindCallsOnShowAtOnceAndChangesOnlyTheKind) {
    AdsManager* ads = MakeManager();
    // An empty list leaves the manager with no provider, so the success below can come only from
    // the Test kind itself.
    ads->SetupCustomProviders({});
    Outcomes o;
    ads->ShowAd(AdType::Test, o.OnShow(), o.OnFail());
    EXPECT_EQ(o.heard, (std::vector<std::string>{"show:true"}));
    EXPECT_EQ(ads->currentAdType(), AdType::Test);
    EXPECT_EQ(ads->currentProvider(), Provider::None);
    EXPECT_FALSE(ads->isInitialized());
    EXPECT_FALSE(ads->IsShowPending(AdType::Test));
    EXPECT_EQ(ads->GetState(AdType::Test), AdState::None);
    EXPECT_FALSE(ads->IsReady(AdType::Test));
    ads->ShowAd(AdType::Test); // no callbacks given: nothing to call
    // There is no provider to show this, but the kind is still recorded: currentAdType() tells
    // what was last asked for, not what was shown.
    ads->ShowAd(AdType::Interstitial, o.OnShow(), o.OnFail());
    EXPECT_EQ(ads->currentAdType(), AdType::Interstitial);
}

TEST_F(AdsManagerTest, InitialisesEveryProviderInMapOrderWithHundredMillisecondSteps) {
    AdsSettings s = NoAutoStart();
    s.providers = {Network(Provider::AdMob), Network(Provider::AdColony), Network(Provider::UnityAds)};
    AdsManager* ads = MakeManager(s);
    engine::LogCapture log;
    // Measured from here, the first provider starts at 0, the second at 0.1 s and the third at 0.2
    // s. The manager counts as initialised at 0.3 s, once the last step has run out too.
    const double start = Now();
    ads->Init(true, true);
    EXPECT_TRUE(log.Contains("AdMob Init = True")) << "the first provider starts at once";
    EXPECT_FALSE(log.Contains("Initializing AdColony"));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("Initializing AdColony"); }));
    EXPECT_NEAR(Now() - start, 0.1, 1e-6);
    ASSERT_TRUE(RunUntil([&] { return ads->isInitialized(); }));
    EXPECT_NEAR(Now() - start, 0.3, 1e-6) << "three providers, one 100 ms step each";
    EXPECT_TRUE(log.Contains("UnityAds Init = True"));
    // Both kinds were preloaded: a provider is chosen for each.
    EXPECT_NE(ads->GetProviderType(AdType::Interstitial), Provider::None);
    EXPECT_NE(ads->GetProviderType(AdType::RewardedVideo), Provider::None);
    // Set-up is over: a new provider list is ignored.
    ads->SetupCustomProviders({});
    EXPECT_EQ(ads->providers().size(), 3u);
}

TEST_F(AdsManagerTest, InitOfflineStoresOnlyTheFlagsAndAConnectionLaterInitialises) {
    AdsSettings s = NoAutoStart();
    s.providers = {Network(Provider::AdMob)};
    AdsManager* ads = MakeManager(s);
    // Fills the provider map ahead of Init(), so that GetProvider() below has an entry to return
    // even while offline.
    ads->SetupProviders(s);
    engine::Network::ForceReachability(false);
    // Each forced change is followed by a dispatch, which delivers it to the manager without
    // waiting for a frame.
    engine::Network::DispatchReachabilityChanges();
    ads->Init(true, false);
    // Twenty frames give an initialisation that wrongly started offline time to show itself.
    engine::Application::RunFrames(20);
    EXPECT_FALSE(ads->isInitialized());
    EXPECT_FALSE(ads->GetProvider(Provider::AdMob)->IsInialized());
    EXPECT_EQ(ads->GetProviderType(AdType::Interstitial), Provider::None);

    // The engine's reachability watcher tells the manager.
    engine::LogCapture log;
    engine::Network::ForceReachability(true);
    engine::Network::DispatchReachabilityChanges();
    // The text has to match the manager's log letter for letter, in this spelling.
    EXPECT_TRUE(log.Contains("OnInternerConnection : True"));
    ASSERT_TRUE(RunUntil([&] { return ads->isInitialized(); }));
    EXPECT_EQ(ads->GetProviderType(AdType::Interstitial), Provider::AdMob)
        << "preloaded with the stored flag";
    EXPECT_EQ(ads->GetProviderType(AdType::RewardedVideo), Provider::None) << "rewarded preload was off";
    engine::Network::ForceReachability(false);
    engine::Network::DispatchReachabilityChanges();
    EXPECT_TRUE(log.Contains("OnInternerConnection : False"));
}

TEST_F(AdsManagerTest, ARewardedVideoThroughAdMobIsWatchedAndANewChoiceIsMade) {
    AdsSettings s = NoAutoStart();
    s.providers = {Network(Provider::AdMob)};
    // AutoStart takes the place of an Init() call: the manager starts by itself and takes its
    // preload flags from the settings.
    s.AutoStart = true;
    s.PreloadRewardedVideo = true;
    AdsManager* ads = MakeManager(s);
    ASSERT_TRUE(RunUntil([&] { return ads->isInitialized(); }));
    EXPECT_EQ(ads->GetState(AdType::RewardedVideo), AdState::Init) << "AdMob is ready without a request";
    Outcomes o;
    ads->ShowAd(AdType::RewardedVideo, o.OnShow(), o.OnFail());
    // No frame runs between the show and this check, so the result has to arrive inside ShowAd().
    EXPECT_EQ(o.heard, (std::vector<std::string>{"show:true"}));
    EXPECT_EQ(ads->currentProvider(), Provider::AdMob);
    EXPECT_FALSE(ads->IsShowPending(AdType::RewardedVideo));
    engine::Application::RunFrames(10);
    EXPECT_EQ(o.heard.size(), 1u) << "reported once";
}

TEST_F(AdsManagerTest, AdColonyHasNothingToShowAndSaysNoAds) {
    AdsSettings s = NoAutoStart();
    s.providers = {Network(Provider::AdColony)};
    s.AutoStart = true;
    s.PreloadInterstitial = s.PreloadRewardedVideo = true;
    AdsManager* ads = MakeManager(s);
    ASSERT_TRUE(RunUntil([&] { return ads->isInitialized(); }));
    Outcomes o;
    ads->ShowAd(AdType::Interstitial, o.OnShow("int "), o.OnFail("int "));
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("rew "), o.OnFail("rew "));
    // Both shows write to one list, where the prefixes tell them apart. Its order and length prove
    // that each failed once, within its own call, and that OnShow was not called.
    EXPECT_EQ(o.heard, (std::vector<std::string>{"int fail:NoAds", "rew fail:NoAds"}));
    EXPECT_EQ(ads->GetState(AdType::Interstitial), AdState::NoAds);
}

TEST_F(AdsManagerTest, WithNoNetworkEveryShowFailsOnceWithNoAds) {
    AdsManager* ads = MakeManager();
    engine::LogCapture log;
    ads->Init(true, true);
    ASSERT_TRUE(RunUntil([&] { return ads->isInitialized(); }));
    Outcomes o;
    ads->ShowAd(AdType::Interstitial, o.OnShow("int "), o.OnFail("int "));
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("rew "), o.OnFail("rew "));
    engine::Application::RunFrames(10);
    // Still exactly two entries after ten more frames: a failure is neither repeated nor followed
    // by a success.
    EXPECT_EQ(o.heard, (std::vector<std::string>{"int fail:NoAds", "rew fail:NoAds"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RandomList send null"));
    // A show before initialisation hears NoAds too.
    AdsManager* early = MakeManager();
    // Init() is not called and no frame runs, so this manager is still uninitialised when it is
    // asked to show.
    early->ShowAd(AdType::RewardedVideo, o.OnShow("early "), o.OnFail("early "));
    EXPECT_EQ(o.heard.back(), "early fail:NoAds");
}

TEST_F(AdsManagerTest, TheMapRefusesANetworkTwice) {
    AdsManager* ads = MakeManager();
    engine::LogCapture log;
    std::vector<std::unique_ptr<AdProviderBase>> list;
    list.push_back(std::make_unique<AdMobProvider>(ads, AdProviderID{"a", "", ""}, 1.0f));
    list.push_back(std::make_unique<UnityAdsProvider>(ads, AdProviderID{"u", "", ""}, 1.0f));
    list.push_back(std::make_unique<AdMobProvider>(ads, AdProviderID{"b", "", ""}, 1.0f));
    // Ownership of the providers passes to the manager here. Entries are kept by network in the
    // order given, so the third one is dropped and the first two stay where they are.
    ads->SetupCustomProviders(std::move(list));
    ASSERT_EQ(ads->providers().size(), 2u);
    EXPECT_EQ(ads->providers()[0].first, Provider::AdMob);
    EXPECT_EQ(ads->providers()[0].second->GetIds().AppID, "a") << "the first one stays";
    EXPECT_EQ(ads->providers()[1].first, Provider::UnityAds);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "AdMob is set up twice"));
}

TEST_F(AdsManagerTest, UpdateProbabilitiesChangesTheOddsOfTheNextChoice) {
    AdsSettings s = NoAutoStart();
    s.providers = {Network(Provider::AdMob, 1.0f), Network(Provider::UnityAds, 1.0f)};
    AdsManager* ads = MakeManager(s);
    ads->SetupProviders(s);
    ads->Init(true, false);
    ASSERT_TRUE(RunUntil([&] { return ads->isInitialized(); }));
    // Each finished interstitial makes a new weighted choice; count what was chosen.
    auto countAdMob = [&](int shows) {
        int adMob = 0;
        for (int i = 0; i < shows; ++i) {
            ads->ShowAd(AdType::Interstitial);
            // The show is over when ShowAd() returns, so this reads the choice made for the next
            // show; the comparison adds 1 or 0.
            adMob += ads->GetProviderType(AdType::Interstitial) == Provider::AdMob;
        }
        return adMob;
    };
    ads->SetProviderProbability(Provider::AdMob, 3.0f);
    EXPECT_EQ(countAdMob(500), 500) << "the old total 2 is still drawn from: AdMob's 3 always wins";
    ads->UpdateProbabilities();
    // The new total is 3 + 1 = 4, so the expected share is 3/4. Over 2000 draws the standard
    // deviation is about 0.01, which puts the 0.04 margin at roughly four of them.
    EXPECT_NEAR(countAdMob(2000) / 2000.0, 0.75, 0.04);
    ads->SetProviderProbability(Provider::AdMob, 0.0f);
    ads->UpdateProbabilities();
    // A weight of 0 out of a total of 1 must not be drawn even once.
    EXPECT_EQ(countAdMob(300), 0);
}

TEST_F(AdsManagerTest, TheHostHelperAddsAManagerWithTheGamesSettings) {
    engine::GameObject* app = engine::GameObject::Create("AppController");
    AdsManager* ads = AddAdsManager(*app);
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(app->GetComponent<AdsManager>(), ads);
    EXPECT_TRUE(ads->settings.AutoStart);
    EXPECT_FALSE(ads->settings.providers.empty());
    // Checked before the failing call, so that the quit seen at the end can be put down to the
    // missing file.
    EXPECT_FALSE(engine::Application::isQuitting());

    engine::LogCapture log;
    // A settings file that cannot be read still yields a manager, only without providers; the
    // failure shows in the log and in the request to quit.
    AdsManager* broken = AddAdsManager(*engine::GameObject::Create("Other"), "data/no_such_ads.json");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->settings.providers.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no_such_ads.json"));
    EXPECT_TRUE(engine::Application::isQuitting()) << "a headless run ends with exit code 1";
}
