/*
 * Drives the local ad network with a hand-moved clock and a fake presenter, and compares the
 * events it raises with the expected lists. Loads fall due when a test advances the clock, the
 * network raises its events on a worker thread, and the recorder collects them under a lock. A
 * test therefore has to call WaitUntilIdle before it reads the events. A show stays open until the
 * test calls the callback the presenter kept. The last test covers the event type alone, with
 * threads of its own.
 */
#include "engine/ads/LocalAdNetwork.h"

#include "engine/ads/AdPresenter.h"
#include "engine/ads/AgentEvent.h"
#include "engine/io/Paths.h"
#include "engine/net/Network.h"
#include "tests/support/EngineTest.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

/// Shows nothing; remembers the ad and closes it when told.
class RecordingPresenter final : public AdPresenter {
public:
    // Points at the ad passed to Present, not at a copy, so it is good only as long as that ad
    // exists. Null means nothing was ever presented.
    const HouseAd* shown = nullptr;
    // Calling this ends the show. The first flag of the result leads to the ended and rewarded
    // events, the second to the clicked event.
    std::function<void(AdPresentationResult)> closed;
    bool Present(const HouseAd& ad, std::function<void(AdPresentationResult)> c) override {
        shown = &ad;
        closed = std::move(c);
        return true;
    }
};

/// What the network raised, in order, and on which threads.
struct Recorder {
    // Guards both vectors, since Note runs on the network's thread while the test reads from its
    // own.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void Note(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy, so the caller can compare it without holding the lock.
    std::vector<std::string> Events() {
        std::lock_guard lock(mutex);
        return events;
    }
    // The handlers capture this recorder by pointer, so it has to outlive the network. In the
    // fixture it does: the recorder is a member, while the networks are locals of the test bodies.
    void Listen(LocalAdNetwork& n) {
        n.onInterstitialAdReadyEvent.Add([this] { Note("int ready"); });
        n.onInterstitialAdLoadFailedEvent.Add(
            [this](const AdNetworkError& e) { Note("int load failed " + e.ToString()); });
        n.onInterstitialAdOpenedEvent.Add([this] { Note("int opened"); });
        n.onInterstitialAdShowSucceededEvent.Add([this] { Note("int show succeeded"); });
        n.onInterstitialAdShowFailedEvent.Add(
            [this](const AdNetworkError& e) { Note("int show failed " + e.ToString()); });
        n.onInterstitialAdClickedEvent.Add([this] { Note("int clicked"); });
        n.onInterstitialAdClosedEvent.Add([this] { Note("int closed"); });
        n.onRewardedVideoAvailabilityChangedEvent.Add(
            [this](bool a) { Note(a ? "rew available" : "rew unavailable"); });
        n.onRewardedVideoAdOpenedEvent.Add([this] { Note("rew opened"); });
        n.onRewardedVideoAdStartedEvent.Add([this] { Note("rew started"); });
        n.onRewardedVideoAdEndedEvent.Add([this] { Note("rew ended"); });
        n.onRewardedVideoAdRewardedEvent.Add([this](const AdPlacement&) { Note("rew rewarded"); });
        n.onRewardedVideoAdClosedEvent.Add([this] { Note("rew closed"); });
        n.onRewardedVideoAdShowFailedEvent.Add(
            [this](const AdNetworkError& e) { Note("rew show failed " + e.ToString()); });
    }
};

class LocalAdNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
        // Forces the answer so that loads do not depend on the connection of the machine running
        // the tests; TearDown lifts it again.
        Network::ForceReachability(true);
        auto catalog = HouseAdCatalog::Load();
        ASSERT_TRUE(catalog.ok()) << catalog.error();
        _catalog = std::move(catalog.value());
    }
    void TearDown() override {
        Network::ForceReachability(std::nullopt);
        Paths::Reset();
    }
    std::unique_ptr<LocalAdNetwork> Make(LocalAdNetworkSettings s) {
        auto n = std::make_unique<LocalAdNetwork>(s, _catalog, &presenter);
        recorder.Listen(*n);
        return n;
    }
    /// Moves the network's clock on and waits for what fell due.
    static void Advance(LocalAdNetwork& n, double seconds) {
        n.SetTime(n.time() + seconds);
        n.WaitUntilIdle();
    }

    HouseAdCatalog _catalog;
    RecordingPresenter presenter;
    Recorder recorder;
};

} // namespace

TEST_F(LocalAdNetworkTest, LoadsTakeTheirLatencyOnTheNetworksClockAndEventsComeFromItsThread) {
    LocalAdNetworkSettings s;
    s.latencyMs = 300;
    auto n = Make(s);
    n->init("app");
    n->loadInterstitial();
    // One millisecond short of the 300 ms latency, so nothing may have been raised; the next step
    // of 0.001 s reaches it exactly.
    Advance(*n, 0.299);
    EXPECT_TRUE(recorder.Events().empty());
    EXPECT_FALSE(n->isInterstitialReady());
    Advance(*n, 0.001);
    // No call asked for the rewarded video: init starts that load itself, and so it comes ahead of
    // the interstitial requested afterwards.
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"rew available", "int ready"}));
    EXPECT_TRUE(n->isInterstitialReady());
    EXPECT_TRUE(n->isRewardedVideoAvailable());
    for (std::thread::id id : recorder.threads)
        EXPECT_NE(id, std::this_thread::get_id()) << "raised on the network's worker thread";
    n->loadInterstitial(); // one is ready: nothing more
    Advance(*n, 1.0);
    EXPECT_EQ(recorder.Events().size(), 2u);
}

TEST_F(LocalAdNetworkTest, ShowsRaiseTheirEventsInOrderAndARewardedVideoReloads) {
    LocalAdNetworkSettings s;
    s.latencyMs = 100;
    auto n = Make(s);
    n->init("app");
    n->loadInterstitial();
    Advance(*n, 0.1);
    n->showInterstitial();
    // Checked without waiting first: Present has to be called before showInterstitial returns,
    // unlike the events, which need WaitUntilIdle.
    ASSERT_NE(presenter.shown, nullptr);
    EXPECT_EQ(presenter.shown->kind, HouseAd::Kind::Interstitial);
    EXPECT_FALSE(n->isInterstitialReady()) << "the shown ad is used up";
    n->WaitUntilIdle();
    presenter.closed({false, true});
    n->WaitUntilIdle();
    EXPECT_EQ(recorder.Events(),
              (std::vector<std::string>{"rew available", "int ready", "int opened", "int show succeeded",
                                        "int clicked", "int closed"}));

    recorder.events.clear();
    n->showRewardedVideo();
    EXPECT_EQ(presenter.shown->kind, HouseAd::Kind::Rewarded);
    n->WaitUntilIdle();
    presenter.closed({true, false});
    n->WaitUntilIdle();
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"rew opened", "rew started", "rew ended",
                                                           "rew rewarded", "rew closed"}));
    // The replacement video needs the 100 ms latency again, so there is a gap with none available
    // until the clock moves on.
    EXPECT_FALSE(n->isRewardedVideoAvailable());
    Advance(*n, 0.1);
    EXPECT_TRUE(n->isRewardedVideoAvailable()) << "the next video loads by itself";
}

TEST_F(LocalAdNetworkTest, NoFillFailuresAndOfflineLoadsReportErrors) {
    struct Case {
        float fill, loadFailure;
        bool online;
        const char* interstitial;
        const char* rewarded;
    };
    // Percentages of 0 and 100 take chance out of the outcome. The rows are no fill, a failed
    // load, no connection, and a last one where everything works.
    const Case cases[] = {
        {0.0f, 0.0f, true, "int load failed 509", "rew unavailable"},
        {100.0f, 100.0f, true, "int load failed 510", "rew unavailable"},
        {100.0f, 0.0f, false, "int load failed 520", "rew unavailable"},
        {100.0f, 0.0f, true, "int ready", "rew available"},
    };
    for (const Case& c : cases) {
        recorder.events.clear();
        LocalAdNetworkSettings s;
        s.fillPercent = c.fill;
        s.loadFailurePercent = c.loadFailure;
        s.latencyMs = 50;
        s.rewardedRetryMs = 500;
        Network::ForceReachability(c.online);
        auto n = Make(s);
        n->init("app");
        n->loadInterstitial();
        Advance(*n, 0.05);
        const auto events = recorder.Events();
        ASSERT_EQ(events.size(), 2u) << c.interstitial;
        EXPECT_EQ(events[0], c.rewarded);
        EXPECT_EQ(events[1].substr(0, std::string(c.interstitial).size()), c.interstitial);
        if (std::string(c.rewarded) == "rew unavailable") {
            // The clock goes from 0.05 s to 0.55 s, which covers the 500 ms retry. Two earlier
            // events and one repeat make three, so the failed interstitial is not retried in that
            // time.
            Advance(*n, 0.5);
            EXPECT_EQ(recorder.Events().size(), 3u) << "a rewarded video is tried again, and told again";
        }
    }
}

TEST_F(LocalAdNetworkTest, ShowFailuresAreEventsAndShowNothing) {
    LocalAdNetworkSettings s;
    s.showFailurePercent = 100.0f;
    // With no latency the loads are due at once, so WaitUntilIdle is enough and the clock need not
    // move.
    s.latencyMs = 0;
    auto n = Make(s);
    n->showInterstitial(); // nothing loaded
    n->init("app");
    n->loadInterstitial();
    n->WaitUntilIdle();
    n->showInterstitial();
    n->showRewardedVideo();
    n->WaitUntilIdle();
    EXPECT_EQ(presenter.shown, nullptr);
    const auto events = recorder.Events();
    // The five are the 501 for the show before any load, the two finished loads, then one 504 for
    // each kind of ad. Hence the indexes 0, 3 and 4 below.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0], "int show failed 501: no ad is loaded");
    EXPECT_EQ(events[3].substr(0, 19), "int show failed 504");
    EXPECT_EQ(events[4].substr(0, 19), "rew show failed 504");

    // Without a presenter the loads still succeed; only showing fails, and with its own code.
    LocalAdNetwork screenless(LocalAdNetworkSettings{}, _catalog, nullptr);
    std::atomic<int> failures{0};
    // Adds one only when the code is 503, so a failure with another code leaves the count at zero.
    screenless.onRewardedVideoAdShowFailedEvent.Add(
        [&](const AdNetworkError& e) { failures += e.code == 503; });
    screenless.init("app");
    screenless.SetTime(1.0);
    screenless.WaitUntilIdle();
    ASSERT_TRUE(screenless.isRewardedVideoAvailable());
    screenless.showRewardedVideo();
    screenless.WaitUntilIdle();
    EXPECT_EQ(failures.load(), 1) << "no screen to show on";
}

TEST(AgentEvent, ARemovedHandlerIsNeitherRunningNorCalledAgain) {
    AgentEvent<int> event;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    // Keeps the handler running until the test sets release, which gives Remove something to wait
    // for.
    const std::uint64_t id = event.Add([&](int) {
        inside = true;
        while (!release)
            std::this_thread::yield();
        ++calls;
    });
    std::thread raiser([&] { event.Raise(1); });
    // Remove must not start before the handler is running, or it would have nothing to wait for
    // and the handler might never be called.
    while (!inside)
        std::this_thread::yield();
    std::atomic<bool> removed{false};
    std::thread remover([&] {
        event.Remove(id);
        removed = true;
    });
    // Gives the remover time to reach Remove. If that thread starts late, removed is still false,
    // so a slow machine cannot fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(removed.load()) << "Remove waits for the running handler";
    release = true;
    remover.join();
    raiser.join();
    EXPECT_EQ(calls.load(), 1);
    event.Raise(2);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(event.handlerCount(), 0u);

    // A handler may remove itself.
    std::uint64_t self = 0;
    int selfCalls = 0;
    // The handler reads self only when raised, after Add has stored the id there. Here Remove is
    // called from inside the running handler, so waiting for that handler to finish would never
    // end.
    self = event.Add([&](int) {
        ++selfCalls;
        event.Remove(self);
    });
    event.Raise(3);
    event.Raise(4);
    EXPECT_EQ(selfCalls, 1);
}
