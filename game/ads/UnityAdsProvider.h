#pragma once

#include "game/ads/AdProviderBase.h"
#include "game/ads/IInterstitialVideo.h"
#include "game/ads/IRewardedVideo.h"

namespace Services::Ads {

/// Stands in for the Unity Ads network without calling it: always initialised and ready, and
/// every show is reported watched to the end at once.
class UnityAdsProvider final : public AdProviderBase, public IInterstitialVideo, public IRewardedVideo {
public:
    using AdProviderBase::AdProviderBase;

    Provider provider() const override { return Provider::UnityAds; }
    bool IsInialized() const override { return true; }
    void Initialize() override;

    AdState GetStateInterstitial() override { return _stateInterstitial; }
    bool IsReadyInterstitial() override { return true; }
    void RequestInterstitial() override;
    void ShowInterstitial() override;

    AdState GetStateRewarded() override { return _stateRewarded; }
    bool IsReadyRewardedVideo() override { return true; }
    void RequestRewardedVideo() override;
    void ShowRewardedVideo() override;

private:
    AdState _stateInterstitial = AdState::None;
    AdState _stateRewarded = AdState::None;
};

} // namespace Services::Ads
