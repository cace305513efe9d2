#pragma once

#include "engine/ads/AdNetworkAgent.h"
#include "engine/ads/HouseAdCatalog.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace engine {

class AdPresenter;

/// How the local ad network behaves. From the settings "ads.local.*" (docs/ads.md).
struct LocalAdNetworkSettings {
    /// Percent of load attempts that get an ad (0 to 100).
    float fillPercent = 100.0f;
    /// Milliseconds from a load request to its answer.
    int latencyMs = 300;
    /// Percent of load attempts that fail with an error (drawn before the fill).
    float loadFailurePercent = 0.0f;
    /// Percent of shows that fail with an error instead of showing.
    float showFailurePercent = 0.0f;
    /// Milliseconds before a rewarded video is loaded again after an attempt that got none.
    int rewardedRetryMs = 1000;
    /// Seed of the network's own draws (fill and failures); 0 takes one from the clock.
    std::uint32_t seed = 0;

    /// The values of the settings "ads.local.fillPercent", "latencyMs", "loadFailurePercent",
    /// "showFailurePercent", "rewardedRetryMs" and "seed", each clamped to its range.
    static LocalAdNetworkSettings FromSettings();
};

/// An ad network that runs on this machine and serves the game's own house ads, with the
/// threading of a phone's ad SDK: loads take their latency on the network's worker thread, and
/// every event is raised from that thread. Latencies run on the network's clock, which its owner
/// moves on (SetTime: the ads module gives it the real frame time, simulated in headless runs),
/// so that a headless run or a test sees the same latency in frames every time. Rewarded videos load by
/// themselves after init and after each show; each attempt's answer is reported by
/// onRewardedVideoAvailabilityChangedEvent (also when unchanged). Offline (engine Network unreachable) every
/// load fails. A show puts the ad on the presenter's screen; closing it raises the closing events.
class LocalAdNetwork final : public AdNetworkAgent {
public:
    /// `presenter` may be null (every show then fails) and must outlive the network or be
    /// detached first with SetPresenter(nullptr).
    LocalAdNetwork(LocalAdNetworkSettings settings, HouseAdCatalog catalog, AdPresenter* presenter);
    /// Stops the worker thread; events not yet raised are dropped.
    ~LocalAdNetwork() override;

    void init(const std::string& appKey) override;
    void loadInterstitial() override;
    bool isInterstitialReady() override;
    void showInterstitial() override;
    bool isRewardedVideoAvailable() override;
    void showRewardedVideo() override;

    /// Main thread.
    void SetPresenter(AdPresenter* presenter);
    const LocalAdNetworkSettings& settings() const { return _settings; }
    const HouseAdCatalog& catalog() const { return _catalog; }
    /// Thread-safe. Whether init has been called.
    bool isInitialised() const;
    /// Thread-safe. Work waiting on the worker thread (pending loads and events).
    std::size_t pendingWork() const;

    /// Moves the network's clock to `seconds` (it never goes back); due work then runs on the
    /// worker thread. Thread-safe.
    void SetTime(double seconds);
    double time() const;
    /// Blocks until the worker has run every piece of work that is due now (tests and headless
    /// runs use it so that events raised on the worker reach the next frame). Do not call it
    /// from an event handler.
    void WaitUntilIdle() const;

private:
    struct Job {
        double due;
        std::uint64_t order;
        std::function<void()> work;
    };
    enum class Load { None, Loading, Ready };

    /// Thread-safe: runs `work` on the worker thread after `ms`.
    void OnWorker(int ms, std::function<void()> work);
    void Run();
    /// Worker thread: one load attempt's answer; an error when it got no ad.
    std::optional<AdNetworkError> DrawLoad();
    void LoadRewardedLater(int ms);
    void Show(bool rewarded);

    const LocalAdNetworkSettings _settings;
    const HouseAdCatalog _catalog;
    AdPresenter* _presenter = nullptr; // main thread only

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    mutable std::condition_variable _idle;
    double _now = 0.0;
    bool _running = false;
    std::vector<Job> _jobs;
    std::uint64_t _nextOrder = 0;
    bool _stopping = false;
    bool _initialised = false;
    Load _interstitial = Load::None;
    Load _rewarded = Load::None;
    bool _showing = false;
    std::size_t _nextInterstitial = 0;
    std::size_t _nextRewarded = 0;
    std::mt19937 _random;
    std::thread _worker;
};

} // namespace engine
