/*
 * Imitates an ad network without fetching anything: requests become ready at once and shows report
 * a finished ad. Each kind of ad has its own state, handled by shared helpers that take it by
 * reference.
 */
#include "game/ads/AdMobProvider.h"

#include "game/ads/AdsManager.h"

namespace Services::Ads {

void AdMobProvider::Initialize() {
    // Requests call this each time; without the guard, requesting one kind would put the other
    // from Ready back to Init.
    if (_isInit)
        return;
    _stateInterstitial = AdState::Init;
    _stateRewarded = AdState::Init;
    _isInit = true;
    AdsManager::Log(Name() + " Init = True");
}

// Both kinds behave alike: nothing is fetched, so an ad is always there; offline shows in the state.
AdState AdMobProvider::StateOf(AdState& state) {
    if (state == AdState::Loading && !AdsManager::IsConnectedToInternet())
        state = AdState::NoConnection;
    return state;
}

bool AdMobProvider::ReadyOf(AdState& state) {
    if (!AdsManager::IsConnectedToInternet())
        state = AdState::NoConnection;
    return true;
}

void AdMobProvider::RequestOf(AdState& state) {
    if (!AdsManager::IsConnectedToInternet()) {
        state = AdState::NoConnection;
        return;
    }
    // Must precede the assignment, since the first call sets both states to Init.
    Initialize();
    state = AdState::Ready;
}

AdState AdMobProvider::GetStateInterstitial() { return StateOf(_stateInterstitial); }
bool AdMobProvider::IsReadyInterstitial() { return ReadyOf(_stateInterstitial); }
void AdMobProvider::RequestInterstitial() { RequestOf(_stateInterstitial); }
AdState AdMobProvider::GetStateRewarded() { return StateOf(_stateRewarded); }
bool AdMobProvider::IsReadyRewardedVideo() { return ReadyOf(_stateRewarded); }
void AdMobProvider::RequestRewardedVideo() { RequestOf(_stateRewarded); }

// Reports within the call, whatever the state or connection, and leaves the state unchanged.
void AdMobProvider::ShowInterstitial() { ReportInterstitial(AdState::Finished); }

void AdMobProvider::ShowRewardedVideo() { ReportRewarded(AdState::Finished); }

} // namespace Services::Ads
