/*
 * Keeps the manager, ids and weight shared by the network providers, and forwards their ad
 * outcomes to the manager by kind.
 */
#include "game/ads/AdProviderBase.h"

#include "game/ads/AdsManager.h"

namespace Services::Ads {

AdProviderBase::AdProviderBase(AdsManager* m, AdProviderID i, float p)
    : manager(m), ids(std::move(i)), probability(p) {}

std::string AdProviderBase::Name() const { return ToString(provider()); }

float AdProviderBase::GetProbability() const { return probability; }

void AdProviderBase::SetProbability(float newProbability) { probability = newProbability; }

void AdProviderBase::ReportInterstitial(AdState state) {
    // The reference is read at each report, so an outcome arriving after the manager is gone is
    // dropped.
    if (AdsManager* m = manager.get())
        m->InvokeOnInterstitial(state);
}

void AdProviderBase::ReportRewarded(AdState state) {
    if (AdsManager* m = manager.get())
        m->InvokeOnRewardedVideo(state);
}

} // namespace Services::Ads
