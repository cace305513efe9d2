#include "game/ads/UnityAdsProvider.h"

#include "game/ads/AdsManager.h"

namespace Services::Ads {

void UnityAdsProvider::Initialize() { AdsManager::Log(Name() + " Init = True"); }

void UnityAdsProvider::RequestInterstitial() {
    _stateInterstitial = AdsManager::IsConnectedToInternet() ? AdState::Loading : AdState::NoAds;
}

void UnityAdsProvider::ShowInterstitial() {
    // Shown and over at once: a state left at Showing would hold the show buttons for ever.
    _stateInterstitial = AdState::Finished;
    ReportInterstitial(AdState::Finished);
}

void UnityAdsProvider::RequestRewardedVideo() {
    // Nothing is fetched: online the video is there at once.
    _stateRewarded = AdsManager::IsConnectedToInternet() ? AdState::Ready : AdState::NoAds;
}

void UnityAdsProvider::ShowRewardedVideo() {
    _stateRewarded = AdState::Finished;
    ReportRewarded(AdState::Finished);
}

} // namespace Services::Ads
