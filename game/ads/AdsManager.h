#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/ads/AdState.h"
#include "game/ads/AdType.h"
#include "game/ads/AdsSettings.h"
#include "game/ads/IInterstitialVideo.h"
#include "game/ads/IRewardedVideo.h"
#include "game/ads/Provider.h"
#include "game/ads/RandomList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Services::Ads {

class AdProviderBase;

/// The one door to full-screen ads: sets up the configured networks, picks for each kind of ad
/// one provider by weighted chance, keeps its ad loaded, shows it on request (waiting for a
/// loading ad in 100 ms steps and switching to another ready provider after 6000 ms) and tells
/// the caller how it went through exactly one of two callbacks. A component of the persistent
/// application object (AddAdsManager puts one on an object). Main thread only.
class AdsManager final : public engine::Component {
public:
    /// Milliseconds per wait step while an ad loads.
    static constexpr int DELTA_DELAY = 100;
    /// Milliseconds of waiting after which other ready providers are tried.
    static constexpr int WAIT_TIMEOUT = 6000;

    /// true: watched to the end; false: skipped or closed early.
    using OnShowCallback = std::function<void(bool)>;
    /// The failure state's name: "NoConnection", "NoAds" or "Failed".
    using OnFailCallback = std::function<void(std::string)>;
    /// The provider map: one provider per network, in the order they were set up.
    using ProviderMap = std::vector<std::pair<Provider, std::unique_ptr<AdProviderBase>>>;

    AdsManager();
    explicit AdsManager(AdsSettings settings);
    ~AdsManager() override;

    // Set in the scene.
    AdsSettings settings;

    /// The provider map; set up from `settings` first when it is empty.
    const ProviderMap& providers();
    /// The provider of that network, or nullptr.
    AdProviderBase* GetProvider(Provider provider) const;

    /// Replaces the map with one new provider per valid entry of `settings`, in list order.
    /// Ignored once initialisation has begun. A network listed twice is refused (logged; the
    /// first entry stays).
    void SetupProviders(const AdsSettings& settings);
    /// Replaces the map with these providers (the manager takes them). Ignored once
    /// initialisation has begun; a network given twice is refused like SetupProviders does.
    void SetupCustomProviders(std::vector<std::unique_ptr<AdProviderBase>> customProviders);
    /// Sets that provider's weight; the choice uses the new weight in its sum only after
    /// UpdateProbabilities().
    void SetProviderProbability(Provider provider, float probability);

    bool isInitialized() const { return _initialized; }
    /// Stores the preload flags and, when online and not yet initialised, initialises every
    /// provider in map order (a routine: it returns at its first 100 ms wait), then preloads.
    void Init(bool preloadInterstitial, bool preloadRewarded);
    /// Whether the device has any network (engine reachability).
    static bool IsConnectedToInternet();
    /// Connectivity changed (the engine's reachability watcher calls it): initialises with the
    /// stored preload flags when connected and not yet initialised.
    void OnInternerConnection(bool isConnected);
    /// Takes the weight sums of both random lists again.
    void UpdateProbabilities();

    /// The chosen provider's state for that kind; None when none is chosen or for Test.
    AdState GetState(AdType type);
    /// The chosen provider's network for that kind, or None.
    Provider GetProviderType(AdType type);
    /// Whether the chosen provider can show that kind now; false when none is chosen or for Test.
    bool IsReady(AdType type);
    /// Loads the next ad of that kind unless one is ready (a new weighted choice).
    void PreLoadAd(AdType type);
    /// Shows an ad of that kind. Exactly one callback is called once per show that starts:
    /// onShow(true) watched to the end, onShow(false) skipped, onFail(state name) when no ad
    /// could be shown. While a show of that kind is under way a further call only replaces the
    /// callbacks. Test (or any other kind) calls onShow(true) at once.
    void ShowAd(AdType type, OnShowCallback onShow = {}, OnFailCallback onFail = {});

    /// Providers report an interstitial's outcome here (main thread).
    void InvokeOnInterstitial(AdState state);
    /// Providers report a rewarded video's outcome here (main thread).
    void InvokeOnRewardedVideo(AdState state);

    /// The ads layer's log hooks (the engine's log).
    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);

    /// The network of the ad being shown; None between a request and the moment a provider is
    /// committed.
    Provider currentProvider() const { return _currentProvider; }
    /// The kind of the last ShowAd.
    AdType currentAdType() const { return _currentAdType; }
    /// Whether a show of that kind is pending (its callbacks are stored).
    bool IsShowPending(AdType type) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    using InterstitialList = Utilites::RandomList<IInterstitialVideo*>;
    using RewardedList = Utilites::RandomList<IRewardedVideo*>;

    void ReplaceProviders(ProviderMap map);
    InterstitialList& listInterstitials();
    RewardedList& listRewardedVideos();
    void PreLoadNextInterstitial();
    void PreLoadNextRewardedVideo();
    void AfterInvokeInterstitial();
    void AfterInvokeRewarded();
    engine::Routine InitRoutine();
    engine::Routine ShowInterstitial();
    engine::Routine ShowRewarded();
    struct InterstitialKind;
    struct RewardedKind;
    /// The show routine of one kind: waits for a loading ad, falls back after WAIT_TIMEOUT.
    template <class Kind>
    engine::Routine ShowRoutine(typename Kind::Video*& chosen,
                                Utilites::RandomList<typename Kind::Video*>& list,
                                void (AdsManager::*report)(AdState));
    /// Calls the pending callback that fits the state (if the state ends a show) after the
    /// after-step.
    void Report(AdState state, bool failure, OnShowCallback& show, OnFailCallback& fail,
                void (AdsManager::*after)());

    ProviderMap _providers;
    Provider _currentProvider = Provider::None;
    AdType _currentAdType = AdType::Test;
    std::optional<bool> _initializing;
    bool _initialized = false;

    OnShowCallback _showInterstitialCallback;
    OnFailCallback _failInterstitialCallback;
    bool _interstitialPending = false;
    bool _preloadInterstitial = false;
    IInterstitialVideo* _interstitial = nullptr;
    InterstitialList _listInterstitials;
    bool _choosingInterstitial = false;

    OnShowCallback _showRewardedCallback;
    OnFailCallback _failRewardedCallback;
    bool _rewardedPending = false;
    bool _preloadRewarded = false;
    IRewardedVideo* _rewardedVideo = nullptr;
    RewardedList _listRewardedVideos;
    bool _choosingRewarded = false;

    bool _autoStarted = false;
    bool _listening = false;
};

} // namespace Services::Ads
