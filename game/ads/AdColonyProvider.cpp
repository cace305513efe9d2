#include "game/ads/AdColonyProvider.h"

#include "engine/core/Log.h"
#include "game/ads/AdsManager.h"

namespace Services::Ads {

void AdColonyProvider::Initialize() {
    if (_configured)
        return;
    engine::Log::Warning(" Initializing AdColony");
    enabledAllCallbaks = true;
    _configured = true;
}

void AdColonyProvider::ShowInterstitial() {
    // Nothing can be shown: say so at once, so the caller is not left waiting.
    _stateInterstitial = AdState::NoAds;
    ReportInterstitial(AdState::NoAds);
}

void AdColonyProvider::ShowRewardedVideo() {
    _stateRewarded = AdState::NoAds;
    ReportRewarded(AdState::NoAds);
}

} // namespace Services::Ads
