#pragma once

#include "game/ads/AdProviderBase.h"
#include "game/ads/IInterstitialVideo.h"
#include "game/ads/IRewardedVideo.h"

namespace Services::Ads {

/// Stands in for the AdMob network without calling it: always ready, and every show is
/// reported watched to the end at once.
class AdMobProvider final : public AdProviderBase, public IInterstitialVideo, public IRewardedVideo {
public:
    using AdProviderBase::AdProviderBase;

    Provider provider() const override { return Provider::AdMob; }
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
    static AdState StateOf(AdState& state);
    static bool ReadyOf(AdState& state);
    void RequestOf(AdState& state);

    AdState _stateInterstitial = AdState::None;
    AdState _stateRewarded = AdState::None;
    bool _isInit = false;
};

} // namespace Services::Ads
