/*
 * Simulates an ad network inside the process, serving house ads and raising the events an ad SDK
 * would. Loads and events are jobs with a due time, run by the worker thread in Run; Show puts the
 * ad on the presenter from the caller's thread and queues the events that follow. Time is the
 * clock given to SetTime, so a delay passes only as that clock moves. Load states, jobs and random
 * numbers are shared under _mutex. Call init first: it starts the rewarded videos, which load
 * again after a close or a failed load, while each interstitial needs its own loadInterstitial.
 */
#include "engine/ads/LocalAdNetwork.h"

#include "engine/ads/AdPresenter.h"
#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/net/Network.h"

#include <algorithm>
#include <cmath>

namespace engine {

LocalAdNetworkSettings LocalAdNetworkSettings::FromSettings() {
    LocalAdNetworkSettings s;
    // Limits a share to 0 to 100, so 150 becomes 100; a value that is not finite gives the
    // fallback.
    auto percent = [](const char* key, float fallback) {
        const double v = Settings::GetFloat(key, fallback);
        return std::isfinite(v) ? static_cast<float>(std::clamp(v, 0.0, 100.0)) : fallback;
    };
    s.fillPercent = percent("ads.local.fillPercent", s.fillPercent);
    s.loadFailurePercent = percent("ads.local.loadFailurePercent", s.loadFailurePercent);
    s.showFailurePercent = percent("ads.local.showFailurePercent", s.showFailurePercent);
    s.latencyMs = std::clamp(Settings::GetInt("ads.local.latencyMs", s.latencyMs), 0, 60000);
    // The lower bound of 10 ms keeps a retry from being due the moment it is queued. At 0 ms with
    // no fill, each failed load would queue another due one and WaitUntilIdle would not return.
    s.rewardedRetryMs =
        std::clamp(Settings::GetInt("ads.local.rewardedRetryMs", s.rewardedRetryMs), 10, 600000);
    s.seed = static_cast<std::uint32_t>(std::max(0, Settings::GetInt("ads.local.seed", 0)));
    return s;
}

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings, HouseAdCatalog catalog,
                               AdPresenter* presenter)
    : _settings(settings), _catalog(std::move(catalog)), _presenter(presenter),
      _random(settings.seed != 0 ? settings.seed : std::random_device{}()) {
    _worker = std::thread([this] { Run(); });
}

// Lets a running job finish and drops the queued ones. It must not run on the worker, which cannot
// join itself.
LocalAdNetwork::~LocalAdNetwork() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    if (_worker.joinable())
        _worker.join();
}

void LocalAdNetwork::OnWorker(int ms, std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        // With the clock at 12.0, 500 ms gives a due time of 12.5. Negative delays count as 0.
        _jobs.push_back({_now + std::max(ms, 0) / 1000.0, _nextOrder++, std::move(work)});
    }
    _wake.notify_all();
}

void LocalAdNetwork::Run() {
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        // Jobs due at the same time run in the order they were queued, which keeps the events of
        // one ad in sequence.
        auto next = std::min_element(_jobs.begin(), _jobs.end(), [](const Job& a, const Job& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == _jobs.end() || next->due > _now + 1e-9) {
            _idle.notify_all();
            _wake.wait(lock);
            continue;
        }
        // The job leaves the list before the lock is released, because a push from another thread
        // could invalidate `next`.
        std::function<void()> work = std::move(next->work);
        _jobs.erase(next);
        _running = true;
        // Events are raised without the lock: handlers may ask isInterstitialReady and so on.
        lock.unlock();
        work();
        lock.lock();
        _running = false;
    }
    _idle.notify_all();
}

// Empty when the load succeeds. The fill draw comes only after the failure draw has passed, so
// with 10% failures and 80% fill, 0.9 x 0.8 = 72% of loads succeed. A failure share of 0 never
// fails and a fill share of 0 never fills.
std::optional<AdNetworkError> LocalAdNetwork::DrawLoad() {
    if (!Network::IsReachable())
        return AdNetworkError{520, "no internet connection"};
    std::lock_guard lock(_mutex);
    std::uniform_real_distribution<float> percent(0.0f, 100.0f);
    if (percent(_random) < _settings.loadFailurePercent)
        return AdNetworkError{510, "the ad server did not answer (a simulated load failure)"};
    if (!(percent(_random) < _settings.fillPercent))
        return AdNetworkError{509, "no fill: the network has no ad for this placement"};
    return std::nullopt;
}

void LocalAdNetwork::init(const std::string& appKey) {
    {
        std::lock_guard lock(_mutex);
        // A second call does nothing, so the first application key stands.
        if (_initialised)
            return;
        _initialised = true;
    }
    Log::Info("LocalAdNetwork: started for application '" + appKey + "' with " +
              std::to_string(_catalog.ads.size()) + " house ads");
    LoadRewardedLater(_settings.latencyMs);
}

// Does nothing while a video is loading or ready, so at most one load is under way. A failed load
// sets the state back to None before it calls this again, or the retry would stop at this check.
void LocalAdNetwork::LoadRewardedLater(int ms) {
    {
        std::lock_guard lock(_mutex);
        if (_rewarded != Load::None)
            return;
        _rewarded = Load::Loading;
    }
    OnWorker(ms, [this] {
        const std::optional<AdNetworkError> error = DrawLoad();
        {
            // The state changes before the event is raised, so a handler that asks
            // isRewardedVideoAvailable gets the new answer.
            std::lock_guard lock(_mutex);
            _rewarded = error ? Load::None : Load::Ready;
        }
        onRewardedVideoAvailabilityChangedEvent.Raise(!error);
        if (error)
            LoadRewardedLater(_settings.rewardedRetryMs);
    });
}

void LocalAdNetwork::loadInterstitial() {
    {
        std::lock_guard lock(_mutex);
        if (!_initialised) {
            Log::Warning("LocalAdNetwork: loadInterstitial before init; call init first");
        } else if (_interstitial != Load::None) {
            return;
        } else {
            _interstitial = Load::Loading;
        }
    }
    // The failure goes through the worker, so the caller gets it as an event like other load
    // failures.
    if (!isInitialised()) {
        OnWorker(0, [this] {
            onInterstitialAdLoadFailedEvent.Raise({508, "the network is not initialised"});
        });
        return;
    }
    OnWorker(_settings.latencyMs, [this] {
        const std::optional<AdNetworkError> error = DrawLoad();
        {
            std::lock_guard lock(_mutex);
            _interstitial = error ? Load::None : Load::Ready;
        }
        if (error)
            onInterstitialAdLoadFailedEvent.Raise(*error);
        else
            onInterstitialAdReadyEvent.Raise();
    });
}

bool LocalAdNetwork::isInterstitialReady() {
    std::lock_guard lock(_mutex);
    return _interstitial == Load::Ready;
}

bool LocalAdNetwork::isRewardedVideoAvailable() {
    std::lock_guard lock(_mutex);
    return _rewarded == Load::Ready;
}

bool LocalAdNetwork::isInitialised() const {
    std::lock_guard lock(_mutex);
    return _initialised;
}

std::size_t LocalAdNetwork::pendingWork() const {
    std::lock_guard lock(_mutex);
    return _jobs.size();
}

void LocalAdNetwork::SetTime(double seconds) {
    bool due = false;
    {
        std::lock_guard lock(_mutex);
        // The clock never runs backwards; an earlier time leaves it where it is.
        _now = std::max(_now, seconds);
        due = std::any_of(_jobs.begin(), _jobs.end(), [this](const Job& j) { return j.due <= _now + 1e-9; });
    }
    // Called every frame: the worker is woken only when something fell due.
    if (due)
        _wake.notify_all();
}

double LocalAdNetwork::time() const {
    std::lock_guard lock(_mutex);
    return _now;
}

// Jobs due later do not count as work. Never call it from an event handler on the worker: _running
// stays true until that handler returns, so the wait could not end.
void LocalAdNetwork::WaitUntilIdle() const {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [this] {
        if (_stopping)
            return true;
        if (_running)
            return false;
        return std::none_of(_jobs.begin(), _jobs.end(),
                            [this](const Job& j) { return j.due <= _now + 1e-9; });
    });
}

void LocalAdNetwork::SetPresenter(AdPresenter* presenter) { _presenter = presenter; }

void LocalAdNetwork::showInterstitial() { Show(false); }
void LocalAdNetwork::showRewardedVideo() { Show(true); }

// Call on the main thread, as Present requires. The errors found under the lock leave the load
// state alone, so a ready ad stays ready after a simulated show failure.
void LocalAdNetwork::Show(bool rewarded) {
    auto& failed = rewarded ? onRewardedVideoAdShowFailedEvent : onInterstitialAdShowFailedEvent;
    const HouseAd* ad = nullptr;
    std::optional<AdNetworkError> error;
    {
        std::lock_guard lock(_mutex);
        Load& state = rewarded ? _rewarded : _interstitial;
        std::uniform_real_distribution<float> percent(0.0f, 100.0f);
        const auto ads = _catalog.OfKind(rewarded ? HouseAd::Kind::Rewarded : HouseAd::Kind::Interstitial);
        if (state != Load::Ready)
            error = AdNetworkError{501, "no ad is loaded"};
        else if (_showing)
            error = AdNetworkError{502, "another ad is on screen"};
        else if (_presenter == nullptr || ads.empty())
            error = AdNetworkError{503, "there is no screen to show the ad on"};
        else if (percent(_random) < _settings.showFailurePercent)
            error = AdNetworkError{504, "the ad could not be played (a simulated show failure)"};
        if (!error) {
            std::size_t& next = rewarded ? _nextRewarded : _nextInterstitial;
            // Each kind has its own turn through the catalogue: two ads are shown as 0, 1, 0, 1.
            // The pointer leads into _catalog, so it outlives the local list.
            ad = ads[next % ads.size()];
            ++next;
            state = Load::None;
            _showing = true;
        }
    }
    if (error) {
        OnWorker(0, [&failed, e = *error] { failed.Raise(e); });
        return;
    }
    // The callback keeps a plain `this`, so the ad must be closed before the network is destroyed;
    // AdsModule::Shutdown dismisses the overlay first.
    const bool presented = _presenter->Present(*ad, [this, rewarded](AdPresentationResult result) {
        {
            std::lock_guard lock(_mutex);
            _showing = false;
        }
        if (rewarded) {
            OnWorker(0, [this, result] {
                if (result.watchedToEnd) {
                    onRewardedVideoAdEndedEvent.Raise();
                    onRewardedVideoAdRewardedEvent.Raise({"DefaultRewardedVideo", "Virtual Item", 1});
                }
                onRewardedVideoAdClosedEvent.Raise();
            });
            // Queued after the closing events, so even with a latency of 0 the next availability
            // event comes after them.
            LoadRewardedLater(_settings.latencyMs);
        } else {
            OnWorker(0, [this, result] {
                if (result.clicked)
                    onInterstitialAdClickedEvent.Raise();
                onInterstitialAdClosedEvent.Raise();
            });
        }
    });
    if (!presented) {
        {
            std::lock_guard lock(_mutex);
            _showing = false;
        }
        OnWorker(0, [&failed] { failed.Raise({502, "another ad is on screen"}); });
        return;
    }
    OnWorker(0, [this, rewarded] {
        if (rewarded) {
            onRewardedVideoAdOpenedEvent.Raise();
            onRewardedVideoAdStartedEvent.Raise();
        } else {
            onInterstitialAdOpenedEvent.Raise();
            onInterstitialAdShowSucceededEvent.Raise();
        }
    });
}

} // namespace engine
