#include "game/ads/AdMobProvider.h"

#include "game/ads/AdsManager.h"

namespace Services::Ads {

void AdMobProvider::Initialize() {
    if (_isInit)
        return;
    _stateInterstitial = AdState::Init;
    _stateRewarded = AdState::Init;
    _isInit = true;
    AdsManager::Log(Name() + " Init = True");
}

AdState AdMobProvider::GetStateInterstitial() {
    if (_stateInterstitial == AdState::Loading && !AdsManager::IsConnectedToInternet())
        _stateInterstitial = AdState::NoConnection;
    return _stateInterstitial;
}

bool AdMobProvider::IsReadyInterstitial() {
    if (!AdsManager::IsConnectedToInternet())
        _stateInterstitial = AdState::NoConnection;
    return true;
}

void AdMobProvider::RequestInterstitial() {
    if (!AdsManager::IsConnectedToInternet()) {
        _stateInterstitial = AdState::NoConnection;
        return;
    }
    Initialize();
    _stateInterstitial = AdState::Ready;
}

void AdMobProvider::ShowInterstitial() { ReportInterstitial(AdState::Finished); }

AdState AdMobProvider::GetStateRewarded() {
    if (_stateRewarded == AdState::Loading && !AdsManager::IsConnectedToInternet())
        _stateRewarded = AdState::NoConnection;
    return _stateRewarded;
}

bool AdMobProvider::IsReadyRewardedVideo() {
    if (!AdsManager::IsConnectedToInternet())
        _stateRewarded = AdState::NoConnection;
    return true;
}

void AdMobProvider::RequestRewardedVideo() {
    if (!AdsManager::IsConnectedToInternet()) {
        _stateRewarded = AdState::NoConnection;
        return;
    }
    Initialize();
    _stateRewarded = AdState::Ready;
}

void AdMobProvider::ShowRewardedVideo() { ReportRewarded(AdState::Finished); }

} // namespace Services::Ads
