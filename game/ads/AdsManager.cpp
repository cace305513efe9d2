/*
 * Drives full-screen ads from provider setup to the caller's callback. Init starts a routine that
 * initialises the providers one after another; preloading then picks one provider per kind by
 * weight and asks it to load. ShowAd stores the callbacks and starts a routine that waits for that
 * provider and shows its ad, and the outcome comes back through the two InvokeOn methods. Report
 * clears the finished show, prepares the next ad when online, and calls the caller. The lists and
 * chosen pointers refer to objects owned by the provider map, so the map is replaced only before
 * initialisation begins.
 */
#include "game/ads/AdsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/net/Network.h"
#include "game/ads/AdProviderBase.h"

#include <cmath>
#include <cstdint>

namespace Services::Ads {
namespace {

/// Milliseconds of real time (simulated in headless runs), whole, so that a 100 ms step lasts
/// exactly 100 ms of the frame clock.
std::int64_t NowMs() { return std::llround(engine::Time::realtimeSinceStartup() * 1000.0); }

// The deadline is fixed at the call and copied into the condition, so the condition needs nothing
// from this frame later. Called at 2000 with 100, it holds from the first check at or after 2100.
engine::WaitUntil WaitMs(int ms) {
    const std::int64_t due = NowMs() + ms;
    return engine::WaitUntil{[due] { return NowMs() >= due; }};
}

// Interstitials use this full set; InvokeOnRewardedVideo leaves NoConnection out of its own test.
bool IsFailure(AdState s) {
    return s == AdState::NoConnection || s == AdState::NoAds || s == AdState::Failed;
}

} // namespace

/// What the show routine does with a provider of each kind.
struct AdsManager::InterstitialKind {
    using Video = IInterstitialVideo;
    static bool IsReady(Video& v) { return v.IsReadyInterstitial(); }
    static AdState State(Video& v) { return v.GetStateInterstitial(); }
    static void Request(Video& v) { v.RequestInterstitial(); }
    static void Show(Video& v) { v.ShowInterstitial(); }
};

struct AdsManager::RewardedKind {
    using Video = IRewardedVideo;
    static bool IsReady(Video& v) { return v.IsReadyRewardedVideo(); }
    static AdState State(Video& v) { return v.GetStateRewarded(); }
    // A rewarded video is asked for only while online.
    static void Request(Video& v) {
        // Offline the provider's state is left as it was. Unless it was already loading, the show
        // routine then skips its wait and reports NoAds.
        if (IsConnectedToInternet())
            v.RequestRewardedVideo();
    }
    static void Show(Video& v) { v.ShowRewardedVideo(); }
};

AdsManager::AdsManager() = default;
AdsManager::AdsManager(AdsSettings s) : settings(std::move(s)) {}
AdsManager::~AdsManager() = default;

void AdsManager::OnEnable() {
    // Keeps the listener registered once, however often the component is enabled.
    if (!_listening) {
        engine::Network::ReachabilityChanged().Add(this, &AdsManager::OnInternerConnection);
        _listening = true;
    }
    if (_autoStarted)
        return;
    // Set even when AutoStart is off, so disabling and enabling again only restores the listener
    // and never repeats the automatic setup.
    _autoStarted = true;
    if (settings.AutoStart) {
        SetupProviders(settings);
        Init(settings.PreloadInterstitial, settings.PreloadRewardedVideo);
    }
}

void AdsManager::OnDisable() {
    if (_listening) {
        engine::Network::ReachabilityChanged().Remove(this, &AdsManager::OnInternerConnection);
        _listening = false;
    }
}

const AdsManager::ProviderMap& AdsManager::providers() {
    // Only an empty map is filled from the settings, so providers given through
    // SetupCustomProviders before Init are kept.
    if (_providers.empty())
        SetupProviders(settings);
    return _providers;
}

AdProviderBase* AdsManager::GetProvider(Provider provider) const {
    for (const auto& [key, p] : _providers)
        if (key == provider)
            return p.get();
    return nullptr;
}

void AdsManager::SetupProviders(const AdsSettings& from) {
    // Also while initialising: the routine walks the map.
    if (_initialized || _initializing.value_or(false))
        return;
    // The new map is built apart from the old one, and invalid entries are left out;
    // ReplaceProviders then swaps it in as a whole.
    ProviderMap map;
    for (const AdsSettings::ProviderData& data : from.providers) {
        if (!data.isValid())
            continue;
        std::unique_ptr<AdProviderBase> p = data.GetNewProviderInstance(this);
        if (p != nullptr)
            map.emplace_back(data.provider, std::move(p));
    }
    ReplaceProviders(std::move(map));
}

void AdsManager::SetupCustomProviders(std::vector<std::unique_ptr<AdProviderBase>> customProviders) {
    if (_initialized || _initializing.value_or(false))
        return;
    ProviderMap map;
    // The network is read through p in the same call that passes std::move(p). That is sound in
    // either argument order, since the move is only a cast until the map entry is built.
    for (auto& p : customProviders)
        if (p != nullptr)
            map.emplace_back(p->provider(), std::move(p));
    ReplaceProviders(std::move(map));
}

void AdsManager::ReplaceProviders(ProviderMap map) {
    ProviderMap kept;
    // Keeps the first provider of each network in the given order: AdMob, UnityAds, AdMob becomes
    // AdMob, UnityAds. The refused provider is destroyed with the argument map.
    for (auto& entry : map) {
        bool twice = false;
        for (const auto& k : kept)
            twice = twice || k.first == entry.first;
        if (twice) {
            LogError("AdsManager: " + ToString(entry.first) +
                     " is set up twice; a network may appear once, the first one is kept");
            continue;
        }
        kept.push_back(std::move(entry));
    }
    // The lists and the chosen providers point into the old map.
    _listInterstitials = {};
    _listRewardedVideos = {};
    _interstitial = nullptr;
    _rewardedVideo = nullptr;
    // This assignment destroys the old providers, so it comes after the lists and chosen pointers
    // that referred to them are cleared.
    _providers = std::move(kept);
}

void AdsManager::SetProviderProbability(Provider provider, float probability) {
    if (AdProviderBase* p = GetProvider(provider))
        p->SetProbability(probability);
}

bool AdsManager::IsConnectedToInternet() { return engine::Network::IsReachable(); }

void AdsManager::Init(bool preloadInterstitial, bool preloadRewarded) {
    // The flags are stored before the checks, so an Init made offline is completed with them when
    // OnInternerConnection reports a connection.
    _preloadInterstitial = preloadInterstitial;
    _preloadRewarded = preloadRewarded;
    if (!IsConnectedToInternet() || _initialized || _initializing.value_or(false))
        return;
    providers(); // sets the map up from the settings when it is empty
    // Must be set before the routine starts. With an empty map the routine has nothing to wait for
    // and clears the flag itself; setting it afterwards would leave it true and block any later
    // Init.
    _initializing = true;
    StartRoutine(InitRoutine());
}

engine::Routine AdsManager::InitRoutine() {
    // Providers are initialised strictly in turn, each taking at least one 100 ms step, so three
    // providers need 300 ms or more.
    for (std::size_t i = 0; i < _providers.size(); ++i) {
        // The reference is held across waits. It stays valid because both setup methods refuse to
        // replace the map while _initializing is true.
        AdProviderBase& p = *_providers[i].second;
        p.Initialize();
        co_await WaitMs(DELTA_DELAY);
        // No time-out: a provider that never reports itself initialised holds the rest back.
        while (!p.IsInialized())
            co_await WaitMs(DELTA_DELAY);
    }
    // Both flags change before preloading, since the PreLoadNext methods return at once while
    // _initialized is false.
    _initializing = false;
    _initialized = true;
    if (_preloadInterstitial && !IsReady(AdType::Interstitial))
        PreLoadNextInterstitial();
    if (_preloadRewarded && !IsReady(AdType::RewardedVideo))
        PreLoadNextRewardedVideo();
}

void AdsManager::OnInternerConnection(bool isConnected) {
    Log(std::string("OnInternerConnection : ") + (isConnected ? "True" : "False"));
    // A lost connection is only logged. A connection that comes back during initialisation is
    // turned away by Init's own check.
    if (isConnected && !_initialized)
        Init(_preloadInterstitial, _preloadRewarded);
}

AdsManager::InterstitialList& AdsManager::listInterstitials() {
    // Built on first use and kept until ReplaceProviders resets it. While no provider offers
    // interstitials the list stays empty and is collected again on each call.
    if (_listInterstitials.Count() == 0) {
        std::vector<IInterstitialVideo*> list;
        // The cast selects the providers that implement this kind of ad; a provider implementing
        // both kinds appears in both lists.
        for (const auto& [key, p] : _providers)
            if (auto* v = dynamic_cast<IInterstitialVideo*>(p.get()))
                list.push_back(v);
        _listInterstitials = InterstitialList(std::move(list));
    }
    return _listInterstitials;
}

AdsManager::RewardedList& AdsManager::listRewardedVideos() {
    // Works as listInterstitials does, for providers that implement rewarded videos.
    if (_listRewardedVideos.Count() == 0) {
        std::vector<IRewardedVideo*> list;
        for (const auto& [key, p] : _providers)
            if (auto* v = dynamic_cast<IRewardedVideo*>(p.get()))
                list.push_back(v);
        _listRewardedVideos = RewardedList(std::move(list));
    }
    return _listRewardedVideos;
}

void AdsManager::UpdateProbabilities() {
    listInterstitials().UpdateProbability();
    listRewardedVideos().UpdateProbability();
}

AdState AdsManager::GetState(AdType type) {
    switch (type) {
    case AdType::Interstitial:
        return _interstitial != nullptr ? _interstitial->GetStateInterstitial() : AdState::None;
    case AdType::RewardedVideo:
        return _rewardedVideo != nullptr ? _rewardedVideo->GetStateRewarded() : AdState::None;
    case AdType::Test:
        break;
    }
    return AdState::None;
}

Provider AdsManager::GetProviderType(AdType type) {
    switch (type) {
    case AdType::Interstitial:
        // The chosen pointer is the ad interface, so This() leads back to the provider base that
        // knows the network.
        return _interstitial != nullptr ? _interstitial->This()->provider() : Provider::None;
    case AdType::RewardedVideo:
        return _rewardedVideo != nullptr ? _rewardedVideo->This()->provider() : Provider::None;
    case AdType::Test:
        break;
    }
    return Provider::None;
}

bool AdsManager::IsReady(AdType type) {
    switch (type) {
    case AdType::Interstitial:
        return _interstitial != nullptr && _interstitial->IsReadyInterstitial();
    case AdType::RewardedVideo:
        return _rewardedVideo != nullptr && _rewardedVideo->IsReadyRewardedVideo();
    case AdType::Test:
        break;
    }
    return false;
}

void AdsManager::PreLoadAd(AdType type) {
    if (type == AdType::Interstitial && !IsReady(type))
        PreLoadNextInterstitial();
    else if (type == AdType::RewardedVideo && !IsReady(type))
        PreLoadNextRewardedVideo();
}

void AdsManager::PreLoadNextInterstitial() {
    // Before initialisation nothing is chosen and nothing is reported.
    if (!_initialized)
        return;
    IInterstitialVideo* chosen = nullptr;
    // A failed choice reports NoAds, whose after-step would choose again: once is enough.
    _choosingInterstitial = true;
    const bool ok = listInterstitials().GetRandom(chosen);
    // Stored before the request or report below, because either can call back into the manager,
    // which then sees the new choice.
    _interstitial = chosen;
    if (!ok)
        InvokeOnInterstitial(AdState::NoAds);
    else if (!_interstitial->IsReadyInterstitial())
        _interstitial->RequestInterstitial();
    // The flag also covers the request, so a provider that reports a failure from inside it does
    // not set off another choice from within this one.
    _choosingInterstitial = false;
}

void AdsManager::PreLoadNextRewardedVideo() {
    if (!_initialized)
        return;
    IRewardedVideo* chosen = nullptr;
    _choosingRewarded = true;
    const bool ok = listRewardedVideos().GetRandom(chosen);
    // Follows the interstitial steps, except that the request goes through RewardedKind and so is
    // made only while online.
    _rewardedVideo = chosen;
    if (!ok)
        InvokeOnRewardedVideo(AdState::NoAds);
    else if (!_rewardedVideo->IsReadyRewardedVideo())
        RewardedKind::Request(*_rewardedVideo);
    _choosingRewarded = false;
}

bool AdsManager::IsShowPending(AdType type) const {
    switch (type) {
    case AdType::Interstitial:
        return _interstitialPending;
    case AdType::RewardedVideo:
        return _rewardedPending;
    case AdType::Test:
        break;
    }
    return false;
}

// Each kind has its own callbacks and pending flag, so an interstitial and a rewarded video can be
// pending together; the current kind and provider are shared by both.
void AdsManager::ShowAd(AdType type, OnShowCallback onShow, OnFailCallback onFail) {
    _currentAdType = type;
    if (type == AdType::Interstitial) {
        _showInterstitialCallback = std::move(onShow);
        _failInterstitialCallback = std::move(onFail);
        // The show under way continues; its outcome goes to the new callbacks.
        if (std::exchange(_interstitialPending, true))
            return;
        // Cleared until the routine settles on a provider, so the network of an earlier show is
        // not taken for this one.
        _currentProvider = Provider::None;
        StartRoutine(ShowInterstitial());
    } else if (type == AdType::RewardedVideo) {
        _showRewardedCallback = std::move(onShow);
        _failRewardedCallback = std::move(onFail);
        if (std::exchange(_rewardedPending, true))
            return;
        _currentProvider = Provider::None;
        StartRoutine(ShowRewarded());
    } else if (onShow) {
        onShow(true);
    }
}

engine::Routine AdsManager::ShowInterstitial() {
    // The routine receives references to the chosen pointer and the list, not copies, so it sees a
    // choice changed during its waits. Both are members and last as long as the manager.
    return ShowRoutine<InterstitialKind>(_interstitial, listInterstitials(),
                                         &AdsManager::InvokeOnInterstitial);
}

engine::Routine AdsManager::ShowRewarded() {
    // Passes the rewarded video's own pointer, list and report method, which keeps its routine
    // apart from an interstitial's.
    return ShowRoutine<RewardedKind>(_rewardedVideo, listRewardedVideos(),
                                     &AdsManager::InvokeOnRewardedVideo);
}

template <class Kind>
engine::Routine AdsManager::ShowRoutine(typename Kind::Video*& chosen,
                                        Utilites::RandomList<typename Kind::Video*>& list,
                                        void (AdsManager::*report)(AdState)) {
    // No provider has been chosen, for example before initialisation. The report ends the show
    // and, when online and initialised, makes a new choice for the next one.
    if (chosen == nullptr) {
        (this->*report)(AdState::NoAds);
        co_return;
    }
    if (!Kind::IsReady(*chosen)) {
        Kind::Request(*chosen);
        int waited = 0;
        // Both conditions are read again after each step, as the choice can change meanwhile. Any
        // state other than Loading ends the wait, whether the ad became ready or failed.
        while (chosen != nullptr && Kind::State(*chosen) == AdState::Loading) {
            co_await WaitMs(DELTA_DELAY);
            waited += DELTA_DELAY;
            // 59 steps make 5900 and keep waiting; the 60th makes 6000 and starts the search for
            // another provider. If none is ready, the search is repeated after each further step
            // while the state stays Loading.
            if (waited < WAIT_TIMEOUT)
                continue;
            typename Kind::Video* ready = nullptr;
            // Takes the first ready provider in list order; the weights play no part here.
            for (typename Kind::Video* v : list.List())
                if (ready == nullptr && Kind::IsReady(*v))
                    ready = v;
            if (ready != nullptr) {
                // Another provider takes over; its ad is shown now.
                chosen = ready;
                // Leaves the wait at once, since the new provider already has an ad ready.
                break;
            }
        }
    }
    // The choice can have been cleared during a wait, so it is tested again before use.
    if (chosen == nullptr) {
        (this->*report)(AdState::NoAds);
        co_return;
    }
    // Set before Show, because a provider may report the outcome from inside that call and the
    // caller's callback may read currentProvider().
    _currentProvider = chosen->This()->provider();
    if (Kind::IsReady(*chosen))
        Kind::Show(*chosen);
    else
        (this->*report)(AdState::NoAds);
}

void AdsManager::InvokeOnInterstitial(AdState state) {
    // A lost connection ends an interstitial show with onFail("NoConnection"), unlike a rewarded
    // one.
    Report(state, IsFailure(state), _showInterstitialCallback, _failInterstitialCallback,
           &AdsManager::AfterInvokeInterstitial);
}

void AdsManager::InvokeOnRewardedVideo(AdState state) {
    // A rewarded video waits out a lost connection: the network reloads by itself.
    Report(state, state == AdState::NoAds || state == AdState::Failed, _showRewardedCallback,
           _failRewardedCallback, &AdsManager::AfterInvokeRewarded);
}

void AdsManager::Report(AdState state, bool failure, OnShowCallback& show, OnFailCallback& fail,
                        void (AdsManager::*after)()) {
    const bool done = state == AdState::Finished || state == AdState::Skipped;
    // States such as Loading or Showing end nothing: the callbacks stay stored and the show stays
    // pending.
    if (!done && !failure)
        return;
    // The callbacks leave the manager before they run, so that one may start the next show.
    OnShowCallback onShow = std::move(show);
    OnFailCallback onFail = std::move(fail);
    (this->*after)();
    // Finished gives onShow(true), Skipped gives onShow(false) and Failed gives onFail("Failed").
    // An empty callback is passed over.
    if (done && onShow)
        onShow(state == AdState::Finished);
    else if (!done && onFail)
        onFail(ToString(state));
}

void AdsManager::AfterInvokeInterstitial() {
    // Report has moved these away, which leaves a std::function in an unspecified state; assigning
    // nullptr makes them definitely empty.
    _showInterstitialCallback = nullptr;
    _failInterstitialCallback = nullptr;
    // Cleared before the caller's callback runs, so a ShowAd made from it starts a new show
    // instead of only replacing callbacks.
    _interstitialPending = false;
    if (IsConnectedToInternet() && !_choosingInterstitial)
        PreLoadNextInterstitial();
}

void AdsManager::AfterInvokeRewarded() {
    _showRewardedCallback = nullptr;
    _failRewardedCallback = nullptr;
    _rewardedPending = false;
    // Prepares the next video unless offline or already inside a choice, where a NoAds report
    // would otherwise choose again without end.
    if (IsConnectedToInternet() && !_choosingRewarded)
        PreLoadNextRewardedVideo();
}

void AdsManager::Log(const std::string& message) { engine::Log::Info(message); }
void AdsManager::LogWarning(const std::string& message) { engine::Log::Warning(message); }
void AdsManager::LogError(const std::string& message) { engine::Log::Error(message); }

} // namespace Services::Ads
