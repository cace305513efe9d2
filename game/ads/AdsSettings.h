#pragma once

#include "engine/core/Result.h"
#include "game/ads/AdProviderID.h"
#include "game/ads/Provider.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Services::Ads {

class AdProviderBase;
class AdsManager;

/// Which ad networks the game uses, with their ids and weights, and what the manager does at
/// start. Designer data: assets/data/ads.json (docs/ads.md).
struct AdsSettings {
    struct ProviderData {
        Provider provider = Provider::None;
        /// The network's weight in the weighted choice of each kind of ad.
        float defaultProbability = 1.0f;
        AdProviderID Android;
        AdProviderID iOS;

        /// The ids of the platform the game runs on (the Android ones, desktop included).
        const AdProviderID& CurrentPlatformID() const { return Android; }
        /// A network is named and has an application id.
        bool isValid() const;
        /// A new provider of this network reporting to `manager`; nothing for None.
        std::unique_ptr<AdProviderBase> GetNewProviderInstance(AdsManager* manager) const;
    };

    /// The networks in their order of preference.
    std::vector<ProviderData> providers;
    /// Set up and initialise when the manager starts.
    bool AutoStart = true;
    /// Load one ad of that kind right after initialisation.
    bool PreloadInterstitial = false;
    bool PreloadRewardedVideo = false;

    /// Reads and checks a settings text. The networks go by name ("IronSource"; the number of the
    /// value is taken too); an unknown network, a negative or non-numeric weight, a network listed
    /// twice, an unknown key or a field of the wrong type is an error naming the source, the entry
    /// and the field.
    static engine::Result<AdsSettings> Parse(std::string_view text, const std::string& source);
    /// Loads assets/<relativePath>.
    static engine::Result<AdsSettings> Load(const std::string& relativePath = "data/ads.json");
};

} // namespace Services::Ads
