/*
 * Runs AdsManager and IronSourceProvider against the local ad network, from preloading through
 * showing and closing to what the caller's callbacks hear. The ads module and its overlay advance
 * with the engine's frames, and network events start on a worker thread, so tests wait with
 * RunUntil instead of expecting an event at once. Two derived fixtures change one network setting
 * each, to keep a load pending or to leave it without an ad. Other tests switch reachability off
 * and on, or hold the game under an ad and check that its clock stops.
 */
#include "game/ads/IronSourceProvider.h"

#include "engine/ads/AdNetwork.h"
#include "engine/ads/AdsModule.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "game/ads/AdMobProvider.h"
#include "tests/game/ads/AdsTest.h"

#include <gtest/gtest.h>

using namespace Services::Ads;

namespace {

/// The manager driven through the real local ad network: the ads module runs it on the frame
/// clock (100 ms of load latency is five 20 ms frames) and its events come from its worker
/// thread.
class IronSourceProviderTest : public AdsTest {
protected:
    // Virtual so that a derived fixture can start from these values and change one. SetUp calls
    // it, by which time the whole object is built and the override is the one that runs.
    virtual engine::LocalAdNetworkSettings NetworkSettings() const {
        engine::LocalAdNetworkSettings s;
        s.latencyMs = 100;
        s.rewardedRetryMs = 200;
        s.seed = 5;
        return s;
    }
    // The module is added before the base SetUp starts the engine, so it is there from the start.
    // TearDown goes in the opposite order.
    void SetUp() override {
        engine::Application::AddModule(std::make_unique<engine::AdsModule>(NetworkSettings()));
        AdsTest::SetUp();
    }
    // The engine is shut down first and its modules are cleared last, so that the next test does
    // not inherit this network.
    void TearDown() override {
        AdsTest::TearDown();
        engine::Application::ClearModules();
    }

    engine::AdsModule& Module() { return *engine::Application::GetModule<engine::AdsModule>(); }
    engine::AdOverlay& Overlay() { return Module().overlay(); }

    /// A manager with the IronSource network (and any others), initialised and preloaded.
    AdsManager* MakeInitialised(std::vector<AdsSettings::ProviderData> networks = {
                                    Network(Provider::IronSource)}) {
        AdsSettings s;
        s.providers = std::move(networks);
        // AutoStart keeps its default, and no test code calls Init: the manager initialises itself
        // during the frames that RunUntil runs. On return both loads may still be under way, so
        // tests wait for IsReady themselves.
        s.PreloadInterstitial = s.PreloadRewardedVideo = true;
        AdsManager* ads = MakeManager(s);
        EXPECT_TRUE(RunUntil([&] { return ads->isInitialized(); }));
        return ads;
    }
    // The cast to a reference throws std::bad_cast if the provider is of another type, so a wrong
    // setup ends the test instead of going on with a bad pointer. The manager must have been given
    // an IronSource entry.
    IronSourceProvider& Iron(AdsManager& ads) {
        return dynamic_cast<IronSourceProvider&>(*ads.GetProvider(Provider::IronSource));
    }
};

class SlowNetworkTest : public IronSourceProviderTest {
protected:
    engine::LocalAdNetworkSettings NetworkSettings() const override {
        auto s = IronSourceProviderTest::NetworkSettings();
        s.latencyMs = 60000; // an interstitial stays loading for a minute
        return s;
    }
};

class EmptyNetworkTest : public IronSourceProviderTest {
protected:
    engine::LocalAdNetworkSettings NetworkSettings() const override {
        auto s = IronSourceProviderTest::NetworkSettings();
        // With a fill of 0 a load ends without an ad, which gives the NoAds paths a fixed outcome.
        s.fillPercent = 0.0f;
        return s;
    }
};

/// Counts its frames and its game-time routine's steps: what the run would do underneath.
class GameClockProbe final : public engine::Component {
public:
    int updates = 0;
    int ticks = 0;
    void Start() override { StartRoutine(Tick()); }
    void Update() override { ++updates; }

private:
    // The loop has no end of its own and waits in game time. At a time scale of 0.5 a 20 ms frame
    // adds 10 ms, so a tick takes about ten frames, and none come while the game is held.
    engine::Routine Tick() {
        while (true) {
            co_await engine::WaitForSeconds{0.1f};
            ++ticks;
        }
    }
};

} // namespace

TEST_F(IronSourceProviderTest, PreloadsBothKindsThroughTheNetworksWorkerThread) {
    // The capture opens before the manager is made, so that the line logged during initialisation
    // is caught.
    engine::LogCapture log;
    AdsManager* ads = MakeInitialised();
    EXPECT_TRUE(log.Contains("IronSource Init = True"));
    ASSERT_TRUE(
        RunUntil([&] { return ads->IsReady(AdType::Interstitial) && ads->IsReady(AdType::RewardedVideo); }));
    EXPECT_EQ(ads->GetState(AdType::Interstitial), AdState::Ready);
    EXPECT_EQ(ads->GetState(AdType::RewardedVideo), AdState::Ready);
    EXPECT_TRUE(log.Contains("IronSrc OnInterstitial Ready "));
    EXPECT_TRUE(log.Contains("IronSrc OnRewardVideo AvailabilityChanged True"));
}

TEST_F(IronSourceProviderTest, AnInterstitialReportsOnceWhenShownAndTheGameStaysHeldUntilClosed) {
    AdsManager* ads = MakeInitialised();
    ASSERT_TRUE(RunUntil([&] { return ads->IsReady(AdType::Interstitial); }));
    auto* probe = engine::GameObject::Create("Run")->AddComponent<GameClockProbe>();
    engine::Application::RunFrames(3);
    // A scale other than the usual 1 shows whether closing the ad leaves the value alone or sets
    // it back to a default.
    engine::Time::SetTimeScale(0.5f);
    // The clock, frame count and probe counters are noted just before the show, with no frame in
    // between, so any later difference comes from time under the ad.
    const double gameTime = engine::Time::time();
    const auto frames = engine::Time::frameCount();
    const int updates = probe->updates, ticks = probe->ticks;

    Outcomes o;
    ads->ShowAd(AdType::Interstitial, o.OnShow(), o.OnFail());
    // The overlay is up as soon as ShowAd returns, but the outcome needs a few frames to come back
    // from the worker thread, hence the short wait below.
    ASSERT_TRUE(Overlay().isShowing());
    EXPECT_EQ(ads->currentProvider(), Provider::IronSource);
    // The show succeeded event reports at once, while the ad is still up.
    ASSERT_TRUE(RunUntil([&] { return !o.heard.empty(); }, 10));
    EXPECT_EQ(o.heard, (std::vector<std::string>{"show:true"}));
    EXPECT_TRUE(engine::Application::isHeld());
    engine::Application::RunFrames(200); // four seconds of real time on the ad
    EXPECT_TRUE(Overlay().closeAvailable()) << "the close button is there after 2 s";
    EXPECT_EQ(engine::Time::time(), gameTime) << "the run's clock stands still under the ad";
    // RunFrame was called 200 times, yet the frame count has not moved: held frames advance the
    // overlay and not the game.
    EXPECT_EQ(engine::Time::frameCount(), frames);
    EXPECT_EQ(probe->updates, updates);
    EXPECT_EQ(probe->ticks, ticks);

    engine::LogCapture log;
    Overlay().Close();
    ASSERT_TRUE(RunUntil([&] { return log.Contains("IronSrc OnInterstitial Closed "); }, 10));
    // Twenty more frames give a second, unwanted report time to turn up before the count is
    // checked.
    engine::Application::RunFrames(20);
    EXPECT_EQ(o.heard.size(), 1u) << "the close does not report again";
    EXPECT_FALSE(engine::Application::isHeld());
    EXPECT_EQ(engine::Time::timeScale(), 0.5f) << "the game's time scale is left as it was";
    EXPECT_GT(probe->updates, updates);
    // Each counted frame should add 0.02 * 0.5 = 0.01 s of game time, so 20 frames give 0.2 s. A
    // jump by the seconds spent on the ad would break this.
    EXPECT_NEAR(engine::Time::time() - gameTime,
                static_cast<double>(engine::Time::frameCount() - frames) * 0.02 * 0.5, 1e-4)
        << "the run goes on from where it was, at its own time scale";
    // A new choice was made and its ad requested after the report.
    EXPECT_EQ(ads->GetProviderType(AdType::Interstitial), Provider::IronSource);
    EXPECT_TRUE(RunUntil([&] { return ads->IsReady(AdType::Interstitial); }));
}

TEST_F(IronSourceProviderTest, ARewardedVideoClosedEarlyIsSkippedAndWatchedToTheEndIsFinished) {
    AdsManager* ads = MakeInitialised();
    ASSERT_TRUE(RunUntil([&] { return ads->IsReady(AdType::RewardedVideo); }));
    Outcomes o;
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("early "), o.OnFail("early "));
    ASSERT_TRUE(Overlay().isShowing());
    EXPECT_EQ(ads->GetState(AdType::RewardedVideo), AdState::Showing);
    // 100 frames of 20 ms make two seconds, enough for the close button but short of this video's
    // end.
    engine::Application::RunFrames(100); // two seconds: not yet the end
    Overlay().Close();
    ASSERT_TRUE(RunUntil([&] { return !o.heard.empty(); }, 20));
    EXPECT_EQ(o.heard, (std::vector<std::string>{"early show:false"}));
    EXPECT_EQ(ads->GetState(AdType::RewardedVideo), AdState::Loading) << "the next one was asked for";

    // The network loads the next video by itself.
    ASSERT_TRUE(RunUntil([&] { return ads->IsReady(AdType::RewardedVideo); }));
    // Opened only for the second show, so the Rewarded line looked for below cannot stem from the
    // video that was closed early.
    engine::LogCapture log;
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("full "), o.OnFail("full "));
    // The length is read while the ad is up, because current() describes the ad being shown. The
    // limit of 2000 frames allows 40 seconds for it.
    const float seconds = Overlay().current()->seconds;
    ASSERT_TRUE(RunUntil([&] { return Overlay().elapsed() >= seconds; }, 2000));
    Overlay().Close();
    // The early outcome is still in the list, so the second entry is the one to wait for.
    ASSERT_TRUE(RunUntil([&] { return o.heard.size() == 2; }, 20));
    EXPECT_EQ(o.heard.back(), "full show:true");
    EXPECT_TRUE(log.Contains("IronSrc OnRewardVideo Rewarded "));
}

TEST_F(IronSourceProviderTest, TwoRewardedShowsInARowCallOnlyTheSecondCallbacksOnce) {
    AdsManager* ads = MakeInitialised();
    ASSERT_TRUE(RunUntil([&] { return ads->IsReady(AdType::RewardedVideo); }));
    Outcomes o;
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("first "), o.OnFail("first "));
    // No frame runs between the two calls, so the first show is still pending when the second
    // replaces its callbacks. The first caller hears nothing, neither success nor failure.
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("second "), o.OnFail("second "));
    ASSERT_TRUE(Overlay().isShowing());
    ASSERT_TRUE(RunUntil([&] { return Overlay().elapsed() >= Overlay().current()->seconds; }, 2000));
    Overlay().Close();
    // A fixed number of frames instead of a wait for the first outcome, so that a late or repeated
    // callback would also end up in the list.
    engine::Application::RunFrames(30);
    EXPECT_EQ(o.heard, (std::vector<std::string>{"second show:true"}));
}

TEST_F(IronSourceProviderTest, AutoCloseEndsAnAdAfterItsMinimumTime) {
    // Set before the first show, so nothing in this test calls Close.
    Overlay().SetAutoClose(true);
    AdsManager* ads = MakeInitialised();
    ASSERT_TRUE(
        RunUntil([&] { return ads->IsReady(AdType::Interstitial) && ads->IsReady(AdType::RewardedVideo); }));
    Outcomes o;
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("rew "), o.OnFail("rew "));
    const float seconds = Overlay().current()->seconds;
    int held = 0;
    // The comma expression adds one for each check that finds the ad still up and then yields
    // false to keep waiting. RunUntil checks once before each frame, so held ends as the number of
    // frames the ad lasted.
    ASSERT_TRUE(RunUntil([&] { return !Overlay().isShowing() || (++held, false); }, 2000));
    // A video of 5 seconds, for example, gives 5 / 0.02 = 250 frames. Rounding is needed because
    // the float quotient may fall just below the whole number, which a plain cast would cut to
    // 249.
    EXPECT_EQ(held, static_cast<int>(std::lround(seconds / 0.02f))) << "closed as it reached its end";
    ASSERT_TRUE(RunUntil([&] { return !o.heard.empty(); }, 20));
    EXPECT_EQ(o.heard, (std::vector<std::string>{"rew show:true"}));
    ads->ShowAd(AdType::Interstitial, o.OnShow("int "), o.OnFail("int "));
    held = 0;
    ASSERT_TRUE(RunUntil([&] { return !Overlay().isShowing() || (++held, false); }, 2000));
    // 100 frames of 20 ms are the two seconds after which an interstitial can be closed.
    EXPECT_EQ(held, 100) << "two seconds, when its close button comes";
}

TEST_F(IronSourceProviderTest, ANoConnectionReportFailsAnInterstitialButARewardedVideoIgnoresIt) {
    AdsManager* ads = MakeInitialised();
    ASSERT_TRUE(RunUntil([&] { return ads->IsReady(AdType::RewardedVideo); }));
    Outcomes o;
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("rew "), o.OnFail("rew "));
    // The report is made by hand while the show is pending. The rewarded caller must hear nothing
    // and stay registered, since the video can still finish.
    ads->InvokeOnRewardedVideo(AdState::NoConnection);
    EXPECT_TRUE(o.heard.empty());
    EXPECT_TRUE(ads->IsShowPending(AdType::RewardedVideo));
    // An interstitial caller hears it as a failure (a provider reporting while one is pending).
    ads->ShowAd(AdType::Interstitial, o.OnShow("int "), o.OnFail("int "));
    ads->InvokeOnInterstitial(AdState::NoConnection);
    EXPECT_EQ(o.heard, (std::vector<std::string>{"int fail:NoConnection"}));
    // The rewarded show outlived both reports, so playing it to its end still gives its caller a
    // normal success as the second outcome.
    ASSERT_TRUE(RunUntil([&] { return Overlay().elapsed() >= Overlay().current()->seconds; }, 2000));
    Overlay().Close();
    ASSERT_TRUE(RunUntil([&] { return o.heard.size() == 2; }, 20));
    EXPECT_EQ(o.heard.back(), "rew show:true");
}

TEST_F(IronSourceProviderTest, OfflineReadinessKeepsAnAdTheNetworkStillHolds) {
    AdsManager* ads = MakeInitialised();
    ASSERT_TRUE(RunUntil([&] { return ads->IsReady(AdType::Interstitial); }));
    IronSourceProvider& iron = Iron(*ads);
    // Going offline after the load separates the two questions: whether an ad is held, and whether
    // a new one could be fetched.
    engine::Network::ForceReachability(false);
    EXPECT_TRUE(iron.IsReadyInterstitial()) << "the network still holds a loaded ad";
    EXPECT_EQ(iron.GetStateInterstitial(), AdState::Ready);

    // Shown and gone: offline nothing new loads.
    Outcomes o;
    ads->ShowAd(AdType::Interstitial, o.OnShow(), o.OnFail());
    ASSERT_TRUE(RunUntil([&] { return !o.heard.empty(); }, 10));
    Overlay().Close();
    engine::Application::RunFrames(20);
    // Showing used up the held ad, so readiness ends and the state now gives the missing
    // connection as the reason.
    EXPECT_FALSE(iron.IsReadyInterstitial());
    EXPECT_EQ(iron.GetStateInterstitial(), AdState::NoConnection);
    // A request made offline must not move the state to Loading, or a caller would wait for a load
    // that cannot come.
    iron.RequestInterstitial();
    EXPECT_EQ(iron.GetStateInterstitial(), AdState::NoConnection);
    // Offline callers hear a failure at once, never a hang.
    ads->ShowAd(AdType::Interstitial, o.OnShow("off "), o.OnFail("off "));
    // Checked without running a frame, so the failure has to arrive inside ShowAd. The list also
    // holds the earlier success, hence back().
    EXPECT_EQ(o.heard.back(), "off fail:NoAds");
}

TEST_F(IronSourceProviderTest, OfflineFromTheStartEveryShowFailsAndAConnectionInitialises) {
    // Reachability is switched off before the manager is made, so its automatic start already
    // meets a missing connection.
    engine::Network::ForceReachability(false);
    engine::Network::DispatchReachabilityChanges();
    AdsSettings s;
    s.providers = {Network(Provider::IronSource)};
    s.PreloadInterstitial = s.PreloadRewardedVideo = true;
    AdsManager* ads = MakeManager(s);
    // 30 frames are 0.6 seconds, six times the network's 100 ms latency, so a started
    // initialisation would have had time to show.
    engine::Application::RunFrames(30);
    EXPECT_FALSE(ads->isInitialized());
    EXPECT_FALSE(Module().network()->isInitialised()) << "no init while offline";
    Outcomes o;
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("rew "), o.OnFail("rew "));
    ads->ShowAd(AdType::Interstitial, o.OnShow("int "), o.OnFail("int "));
    // Both failures are there without a frame having run, in the order of the calls.
    EXPECT_EQ(o.heard, (std::vector<std::string>{"rew fail:NoAds", "int fail:NoAds"}));

    // The test makes no call to initialise or load from here on: the change of reachability alone
    // must lead to both, with the preload flags asking for both kinds.
    engine::Network::ForceReachability(true);
    engine::Network::DispatchReachabilityChanges();
    ASSERT_TRUE(
        RunUntil([&] { return ads->IsReady(AdType::Interstitial) && ads->IsReady(AdType::RewardedVideo); }));
}

TEST_F(EmptyNetworkTest, NoReadyAdReportsNoAds) {
    AdsManager* ads = MakeInitialised();
    engine::LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return log.Contains("IronSrc OnInterstitial LoadFailed "); }));
    EXPECT_EQ(ads->GetState(AdType::Interstitial), AdState::NoAds);
    Outcomes o;
    ads->ShowAd(AdType::Interstitial, o.OnShow("int "), o.OnFail("int "));
    // The outcome is waited for here, unlike in the offline tests, where it is expected before
    // ShowAd returns.
    ASSERT_TRUE(RunUntil([&] { return !o.heard.empty(); }));
    EXPECT_EQ(o.heard, (std::vector<std::string>{"int fail:NoAds"}));
    ASSERT_TRUE(RunUntil([&] { return log.Contains("IronSrc OnRewardVideo AvailabilityChanged False"); }));
    ads->ShowAd(AdType::RewardedVideo, o.OnShow("rew "), o.OnFail("rew "));
    ASSERT_TRUE(RunUntil([&] { return o.heard.size() == 2; }));
    EXPECT_EQ(o.heard.back(), "rew fail:NoAds");
    EXPECT_FALSE(Overlay().isShowing());

    // Asked to show with nothing loaded, the provider says NoAds at once.
    ads->ShowAd(AdType::Interstitial, o.OnShow("direct "), o.OnFail("direct "));
    // Calling the provider directly while the caller above is pending shows that its NoAds report
    // reaches that caller through the manager, with no frame run in between.
    Iron(*ads).ShowInterstitial();
    EXPECT_EQ(o.heard.back(), "direct fail:NoAds");
    // Built with a null first argument and no manager to report to, the provider must still take a
    // show request and record NoAds as its state.
    IronSourceProvider lone(nullptr, {"app", "", ""}, 1.0f);
    lone.ShowInterstitial();
    EXPECT_EQ(lone.GetStateInterstitial(), AdState::NoAds);
    EXPECT_TRUE(lone.IsInialized());
}

TEST_F(SlowNetworkTest, AfterSixSecondsOfLoadingAnotherReadyProviderShowsTheAd) {
    // AdMob's weight is 0: the choice always falls on IronSource, whose load takes a minute.
    AdsManager* ads = MakeInitialised({Network(Provider::IronSource, 1.0f), Network(Provider::AdMob, 0.0f)});
    ASSERT_EQ(ads->GetProviderType(AdType::Interstitial), Provider::IronSource);
    // Both checks are needed before timing starts: the choice fell on IronSource and its load is
    // still pending, so the show below has to wait.
    ASSERT_EQ(ads->GetState(AdType::Interstitial), AdState::Loading);
    Outcomes o;
    const double start = Now();
    ads->ShowAd(AdType::Interstitial, o.OnShow(), o.OnFail());
    // While the show waits for the load, no network counts as the one showing.
    EXPECT_EQ(ads->currentProvider(), Provider::None);
    // 1000 frames are 20 seconds, well past the six-second limit but far short of the one-minute
    // load, so IronSource cannot be what ends the wait.
    ASSERT_TRUE(RunUntil([&] { return !o.heard.empty(); }, 1000));
    // 60 waits of 100 ms are 6.0 seconds, or 300 frames of 20 ms. The step divides evenly, which
    // allows so small a tolerance.
    EXPECT_NEAR(Now() - start, 6.0, 1e-6) << "the 60th 100 ms step";
    EXPECT_EQ(o.heard, (std::vector<std::string>{"show:true"}));
    // A weight of 0 keeps AdMob out of the weighted choice but not out of this fallback, which
    // asks for a provider that is ready.
    EXPECT_EQ(ads->currentProvider(), Provider::AdMob);
}
