#pragma once

#include "game/ads/AdState.h"
#include "game/ads/IProvider.h"

namespace Services::Ads {

/// A provider that offers interstitials. A show's outcome goes to AdsManager::InvokeOnInterstitial.
class IInterstitialVideo : public virtual IProvider {
public:
    virtual AdState GetStateInterstitial() = 0;
    virtual bool IsReadyInterstitial() = 0;
    /// Starts loading one.
    virtual void RequestInterstitial() = 0;
    virtual void ShowInterstitial() = 0;
};

} // namespace Services::Ads
