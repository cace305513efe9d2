#pragma once

#include "game/ads/AdProviderBase.h"
#include "game/ads/IInterstitialVideo.h"
#include "game/ads/IRewardedVideo.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class AdNetworkAgent;
}

namespace Services::Ads {

/// Drives the IronSource network through the engine's ad network agent (engine/ads). The
/// agent's events arrive on its own threads: a handler only logs there and hands its effect to
/// the main thread, where every state change and every report to the manager happens.
class IronSourceProvider final : public AdProviderBase, public IInterstitialVideo, public IRewardedVideo {
public:
    /// Binds to the agent installed in engine::AdNetwork when it initialises.
    IronSourceProvider(AdsManager* manager, AdProviderID ids, float probability);
    /// Binds to this agent (tests).
    IronSourceProvider(AdsManager* manager, AdProviderID ids, float probability,
                       std::shared_ptr<engine::AdNetworkAgent> agent);
    /// Unsubscribes; once it returns no handler of this provider runs on any thread.
    ~IronSourceProvider() override;

    Provider provider() const override { return Provider::IronSource; }
    bool IsInialized() const override { return _isInit; }
    void Initialize() override;

    AdState GetStateInterstitial() override;
    bool IsReadyInterstitial() override;
    void RequestInterstitial() override;
    void ShowInterstitial() override;

    AdState GetStateRewarded() override;
    bool IsReadyRewardedVideo() override;
    void RequestRewardedVideo() override;
    void ShowRewardedVideo() override;

private:
    void Subscribe();
    /// The readiness rule of both kinds, for that kind's state and the agent's answer.
    bool ReadyOf(AdState& state, bool (engine::AdNetworkAgent::*agentReady)());
    static void LogMissingAgent();
    /// Runs the effect on the main thread if this provider still exists then.
    void OnMainThread(std::function<void(IronSourceProvider&)> effect);

    AdState _stateInterstitial = AdState::None;
    AdState _stateRewarded = AdState::None;
    bool _isInit = false;
    /// The current rewarded video has earned its reward; shared by every IronSource provider,
    /// main thread only.
    static bool _isReward;

    std::shared_ptr<engine::AdNetworkAgent> _agent;
    std::vector<std::function<void()>> _unsubscribe;
    /// Main thread only: false once the provider is gone, for effects still queued.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Services::Ads
