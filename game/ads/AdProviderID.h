#pragma once

#include <string>

namespace Services::Ads {

/// A network's application id and placement ids, as the settings give them.
struct AdProviderID {
    std::string AppID;
    std::string InterstitialID;
    std::string RewardID;

    template <class V> void VisitFields(V& v) {
        v("AppID", AppID);
        v("InterstitialID", InterstitialID);
        v("RewardID", RewardID);
    }
};

} // namespace Services::Ads
