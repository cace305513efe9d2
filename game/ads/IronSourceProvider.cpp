/*
 * Connects an ad network agent to the ads manager, keeping one state for each kind of ad. Requests
 * and shows set the state and call the agent; its events later move the state on through
 * OnMainThread and report how a show ended. Initialize takes effect once, and readiness checks
 * call it themselves, so a show needs no earlier set-up call. The shared reward flag carries the
 * rewarded event over to the closed event.
 */
#include "game/ads/IronSourceProvider.h"

#include "engine/ads/AdNetwork.h"
#include "engine/tasks/MainThread.h"
#include "game/ads/AdsManager.h"

namespace Services::Ads {

bool IronSourceProvider::_isReward = false;

IronSourceProvider::IronSourceProvider(AdsManager* m, AdProviderID i, float p)
    : AdProviderBase(m, std::move(i), p) {}

IronSourceProvider::IronSourceProvider(AdsManager* m, AdProviderID i, float p,
                                       std::shared_ptr<engine::AdNetworkAgent> agent)
    : AdProviderBase(m, std::move(i), p), _agent(std::move(agent)) {}

// Unsubscribing first stops new effects from being queued; the flag then silences those already
// waiting. _agent is still held during this body, so the event references in _unsubscribe stay
// valid. Must run on the main thread, where the flag is read.
IronSourceProvider::~IronSourceProvider() {
    for (auto& unsubscribe : _unsubscribe)
        unsubscribe();
    *_alive = false;
}

// The queued task holds its own copy of the _alive pointer, so the flag can still be read after
// the provider is destroyed.
void IronSourceProvider::OnMainThread(std::function<void(IronSourceProvider&)> effect) {
    // The dispatcher stands for the scheduler an SDK's callbacks are moved to; it is bound to the
    // main thread at start-up, so there is nothing to capture here.
    engine::MainThread::Post([this, alive = _alive, effect = std::move(effect)] {
        if (*alive)
            effect(*this);
    });
}

void IronSourceProvider::Initialize() {
    if (_isInit)
        return;
    if (!_agent)
        _agent = engine::AdNetwork::agent();
    _stateInterstitial = AdState::Init;
    _stateRewarded = AdState::Init;
    if (_agent) {
        Subscribe();
        _agent->init(ids.AppID);
    } else {
        LogMissingAgent();
    }
    // Set without an agent too, so later calls neither look for one again nor repeat the warning.
    _isInit = true;
    AdsManager::Log(Name() + " Init = True");
}

void IronSourceProvider::LogMissingAgent() {
    AdsManager::LogWarning("IronSource: no ad network agent is installed (the ads module adds the local ad "
                           "network); every IronSource ad reports NoAds");
}

void IronSourceProvider::Subscribe() {
    engine::AdNetworkAgent& a = *_agent;
    // Adds a handler and keeps its removal for the destructor. The event is captured by reference,
    // which holds because _agent is never replaced once set.
    auto on = [this](auto& event, auto handler) {
        const std::uint64_t id = event.Add(std::move(handler));
        _unsubscribe.push_back([&event, id] { event.Remove(id); });
    };

    on(a.onInterstitialAdReadyEvent, [this] {
        AdsManager::Log("IronSrc OnInterstitial Ready ");
        OnMainThread([](IronSourceProvider& p) { p._stateInterstitial = AdState::Ready; });
    });
    on(a.onInterstitialAdLoadFailedEvent, [this](const engine::AdNetworkError&) {
        AdsManager::Log("IronSrc OnInterstitial LoadFailed ");
        OnMainThread([](IronSourceProvider& p) { p._stateInterstitial = AdState::NoAds; });
    });
    on(a.onInterstitialAdShowSucceededEvent, [this] {
        AdsManager::Log("IronSrc OnInterstitial ShowSucceeded ");
        OnMainThread([](IronSourceProvider& p) {
            // A repeated success event for the same show finds Finished and is not reported twice.
            if (p._stateInterstitial == AdState::Finished)
                return;
            p._stateInterstitial = AdState::Finished;
            p.ReportInterstitial(AdState::Finished);
        });
    });
    on(a.onInterstitialAdShowFailedEvent, [this](const engine::AdNetworkError&) {
        AdsManager::Log("IronSrc OnInterstitial ShowFailed ");
        OnMainThread([](IronSourceProvider& p) {
            p._stateInterstitial = AdState::NoAds;
            p.ReportInterstitial(AdState::NoAds);
        });
    });
    // Closing makes no report: the show succeeded and show failed events carry an interstitial's
    // outcome.
    on(a.onInterstitialAdClosedEvent, [this] {
        AdsManager::Log("IronSrc OnInterstitial Closed ");
        OnMainThread([](IronSourceProvider& p) { p._stateInterstitial = AdState::Finished; });
    });
    on(a.onInterstitialAdOpenedEvent, [] { AdsManager::Log("IronSrc OnInterstitial Opened "); });
    on(a.onInterstitialAdClickedEvent, [] { AdsManager::Log("IronSrc OnInterstitial Clicked "); });

    on(a.onRewardedVideoAvailabilityChangedEvent, [this](bool available) {
        AdsManager::Log(std::string("IronSrc OnRewardVideo AvailabilityChanged ") +
                        (available ? "True" : "False"));
        OnMainThread([available](IronSourceProvider& p) {
            p._stateRewarded = available ? AdState::Ready : AdState::NoAds;
        });
    });
    // The reward is only noted here; the outcome waits for the closed event. Rewarded then closed
    // gives Finished, closed alone gives Skipped.
    on(a.onRewardedVideoAdRewardedEvent, [this](const engine::AdPlacement& placement) {
        AdsManager::Log("IronSrc OnRewardVideo Rewarded " + placement.ToString());
        OnMainThread([](IronSourceProvider&) { _isReward = true; });
    });
    on(a.onRewardedVideoAdClosedEvent, [this] {
        AdsManager::Log("IronSrc OnRewardVideo Closed ");
        OnMainThread([](IronSourceProvider& p) {
            p._stateRewarded = _isReward ? AdState::Finished : AdState::Skipped;
            _isReward = false;
            p.ReportRewarded(p._stateRewarded);
        });
    });
    on(a.onRewardedVideoAdShowFailedEvent, [this](const engine::AdNetworkError& error) {
        AdsManager::Log("IronSrc OnRewardVideo FailedToLoad " + error.ToString());
        OnMainThread([](IronSourceProvider& p) {
            p._stateRewarded = AdState::NoAds;
            p.ReportRewarded(AdState::NoAds);
        });
    });
    on(a.onRewardedVideoAdOpenedEvent, [] { AdsManager::Log("IronSrc OnRewardVideo Opened "); });
    on(a.onRewardedVideoAdStartedEvent, [] { AdsManager::Log("IronSrc OnRewardVideo Started "); });
    on(a.onRewardedVideoAdEndedEvent, [] { AdsManager::Log("IronSrc OnRewardVideo Ended "); });
}

// The agent's answer decides the result, and the state is updated on the way. Offline, a Loading
// state becomes NoConnection; if the agent holds an ad it then turns Ready and the result is true,
// otherwise it stays NoConnection. Online without an ad, Loading stays Loading.
bool IronSourceProvider::ReadyOf(AdState& state, bool (engine::AdNetworkAgent::*agentReady)()) {
    Initialize();
    if (!AdsManager::IsConnectedToInternet())
        state = AdState::NoConnection;
    // Offline, an ad the network still holds can be shown.
    if (!_agent || !((*_agent).*agentReady)())
        return false;
    if (state != AdState::Showing)
        state = AdState::Ready;
    return true;
}

bool IronSourceProvider::IsReadyInterstitial() {
    return ReadyOf(_stateInterstitial, &engine::AdNetworkAgent::isInterstitialReady);
}

AdState IronSourceProvider::GetStateInterstitial() {
    // Checking while Loading lets the caller see Ready or NoConnection without waiting for an
    // event. The result is ignored because the call updates the state itself.
    if (_stateInterstitial == AdState::Loading)
        IsReadyInterstitial();
    return _stateInterstitial;
}

void IronSourceProvider::RequestInterstitial() {
    // Must come before the state is written, because the first Initialize sets both states to
    // Init.
    Initialize();
    if (!AdsManager::IsConnectedToInternet()) {
        _stateInterstitial = AdState::NoConnection;
        return;
    }
    if (!_agent) {
        // Nothing would ever answer the load.
        _stateInterstitial = AdState::NoAds;
        return;
    }
    _stateInterstitial = AdState::Loading;
    _agent->loadInterstitial();
}

void IronSourceProvider::ShowInterstitial() {
    if (IsReadyInterstitial()) {
        // Set before the agent is called, so that an outcome arriving during the call is not
        // overwritten.
        _stateInterstitial = AdState::Showing;
        _agent->showInterstitial();
        return;
    }
    // The manager still gets an outcome, within this call; NoAds replaces whatever the check left,
    // even NoConnection.
    _stateInterstitial = AdState::NoAds;
    ReportInterstitial(AdState::NoAds);
}

bool IronSourceProvider::IsReadyRewardedVideo() {
    return ReadyOf(_stateRewarded, &engine::AdNetworkAgent::isRewardedVideoAvailable);
}

AdState IronSourceProvider::GetStateRewarded() {
    if (_stateRewarded == AdState::Loading)
        IsReadyRewardedVideo();
    return _stateRewarded;
}

void IronSourceProvider::RequestRewardedVideo() {
    if (!AdsManager::IsConnectedToInternet()) {
        _stateRewarded = AdState::NoConnection;
        return;
    }
    Initialize();
    // The network loads rewarded videos by itself; its availability event ends the loading.
    _stateRewarded = _agent ? AdState::Loading : AdState::NoAds;
}

void IronSourceProvider::ShowRewardedVideo() {
    if (IsReadyRewardedVideo()) {
        // Drops a reward left from an earlier video, which would make this one count as Finished
        // when closed early.
        _isReward = false;
        _stateRewarded = AdState::Showing;
        _agent->showRewardedVideo();
        return;
    }
    _stateRewarded = AdState::NoAds;
    ReportRewarded(AdState::NoAds);
}

} // namespace Services::Ads
