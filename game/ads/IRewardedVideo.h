#pragma once

#include "game/ads/AdState.h"
#include "game/ads/IProvider.h"

namespace Services::Ads {

/// A provider that offers rewarded videos. A show's outcome goes to
/// AdsManager::InvokeOnRewardedVideo.
class IRewardedVideo : public virtual IProvider {
public:
    virtual AdState GetStateRewarded() = 0;
    virtual bool IsReadyRewardedVideo() = 0;
    /// Starts loading one.
    virtual void RequestRewardedVideo() = 0;
    virtual void ShowRewardedVideo() = 0;
};

} // namespace Services::Ads
