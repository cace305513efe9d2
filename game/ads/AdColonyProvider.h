#pragma once

#include "game/ads/AdProviderBase.h"
#include "game/ads/IInterstitialVideo.h"
#include "game/ads/IRewardedVideo.h"

namespace Services::Ads {

/// Stands in for the AdColony network without calling it. It has no ad to show: a show reports
/// NoAds at once, so that the caller hears back rather than waiting for ever.
class AdColonyProvider final : public AdProviderBase, public IInterstitialVideo, public IRewardedVideo {
public:
    using AdProviderBase::AdProviderBase;

    Provider provider() const override { return Provider::AdColony; }
    bool IsInialized() const override { return _configured; }
    void Initialize() override;

    AdState GetStateInterstitial() override { return _stateInterstitial; }
    bool IsReadyInterstitial() override { return true; }
    void RequestInterstitial() override {}
    void ShowInterstitial() override;

    AdState GetStateRewarded() override { return _stateRewarded; }
    bool IsReadyRewardedVideo() override { return true; }
    void RequestRewardedVideo() override {}
    void ShowRewardedVideo() override;

    bool enabledAllCallbaks = false;

private:
    AdState _stateInterstitial = AdState::None;
    AdState _stateRewarded = AdState::None;
    bool _configured = false;
};

} // namespace Services::Ads
