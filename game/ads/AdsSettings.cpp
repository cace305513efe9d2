/*
 * Reads the ads settings from JSON text and creates the provider object for each network entry.
 * Load fetches the asset and hands its text to Parse, which checks fields in order and stops at
 * the first error, so a caller gets complete settings or one message, never a partly filled
 * result. The Read helpers return an error text that is empty on success, and Parse turns it into
 * a failure. Unknown fields are refused, so a misspelt name is not silently ignored.
 */
#include "game/ads/AdsSettings.h"

#include "engine/io/AssetFile.h"
#include "engine/io/Json.h"
#include "game/ads/AdColonyProvider.h"
#include "game/ads/AdMobProvider.h"
#include "game/ads/IronSourceProvider.h"
#include "game/ads/UnityAdsProvider.h"

#include <cmath>
#include <initializer_list>

namespace Services::Ads {
namespace {

using engine::Json;
using R = engine::Result<AdsSettings>;

/// The first key of `object` that is not one of `known`, or empty.
std::string UnknownKey(const Json& object, std::initializer_list<std::string_view> known) {
    // With keys AppID and RewardId checked against AppID and RewardID, this returns "RewardId";
    // the comparison is case-sensitive.
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool found = false;
        for (std::string_view k : known)
            found = found || it.key() == k;
        if (!found)
            return it.key();
    }
    return {};
}

// Builds the common type message: where "data/ads.json" and what "an object" give "data/ads.json:
// expected an object, found " and the type's name.
std::string Expected(const std::string& where, const char* what, const Json& found) {
    return where + ": expected " + what + ", found " + engine::JsonTypeName(found);
}

// Writes straight into out, field by field. On an error out may be partly filled, and Parse then
// discards the whole entry.
std::string ReadIds(const Json& j, const std::string& where, AdProviderID& out) {
    if (!j.is_object())
        return Expected(where, "an object with AppID, InterstitialID and RewardID", j);
    if (std::string key = UnknownKey(j, {"AppID", "InterstitialID", "RewardID"}); !key.empty())
        return where + ": unknown field '" + key + "' (fields: AppID, InterstitialID, RewardID)";
    for (auto [key, field] : {std::pair<const char*, std::string*>{"AppID", &out.AppID},
                              {"InterstitialID", &out.InterstitialID},
                              {"RewardID", &out.RewardID}}) {
        auto it = j.find(key);
        // A missing id is no error and leaves the field unchanged.
        if (it == j.end())
            continue;
        if (!it->is_string())
            return Expected(where + "." + key, "a text", *it);
        *field = it->get<std::string>();
    }
    return {};
}

std::string ReadProvider(const Json& j, const std::string& where, Provider& out) {
    if (j.is_string()) {
        // "None" is a known name and is accepted here; such an entry is left out later by isValid.
        if (auto p = ProviderFromName(j.get<std::string>())) {
            out = *p;
            return {};
        }
        return where + ": unknown network '" + j.get<std::string>() +
               "' (networks: UnityAds, AdMob, AdColony, IronSource, or None)";
    }
    if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        // The range is checked on the 64-bit number before the cast, so an outside value such as 5
        // never becomes a Provider.
        if (v >= 0 && v <= 4) {
            out = static_cast<Provider>(v);
            return {};
        }
        return where + ": unknown network " + std::to_string(v) + " (0 to 4)";
    }
    return Expected(where, "a network name", j);
}

} // namespace

bool AdsSettings::ProviderData::isValid() const {
    // Parse lets entries that fail this test through; SetupProviders skips them when it builds the
    // map.
    return provider != Provider::None && !Android.AppID.empty();
}

// The caller owns the result. The provider receives the manager it will report to, the ids
// CurrentPlatformID returns and the entry's weight.
std::unique_ptr<AdProviderBase> AdsSettings::ProviderData::GetNewProviderInstance(AdsManager* manager) const {
    const AdProviderID& id = CurrentPlatformID();
    switch (provider) {
    case Provider::UnityAds:
        return std::make_unique<UnityAdsProvider>(manager, id, defaultProbability);
    case Provider::AdMob:
        return std::make_unique<AdMobProvider>(manager, id, defaultProbability);
    case Provider::AdColony:
        return std::make_unique<AdColonyProvider>(manager, id, defaultProbability);
    case Provider::IronSource:
        return std::make_unique<IronSourceProvider>(manager, id, defaultProbability);
    case Provider::None:
        break;
    }
    // None, or a value without a case, yields null, which SetupProviders does not add to the map.
    return nullptr;
}

// The source is used only to begin error messages; the text is the sole input.
engine::Result<AdsSettings> AdsSettings::Parse(std::string_view text, const std::string& source) {
    engine::Result<Json> parsed = engine::ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const Json& root = parsed.value();
    if (!root.is_object())
        return R::Fail(Expected(source, "an object", root));
    if (std::string key =
            UnknownKey(root, {"providers", "AutoStart", "PreloadInterstitial", "PreloadRewardedVideo"});
        !key.empty())
        return R::Fail(source + ": unknown field '" + key +
                       "' (fields: providers, AutoStart, PreloadInterstitial, PreloadRewardedVideo)");

    // Starts from the default settings, so each key missing from the text keeps its default.
    AdsSettings settings;
    for (auto [key, field] : {std::pair<const char*, bool*>{"AutoStart", &settings.AutoStart},
                              {"PreloadInterstitial", &settings.PreloadInterstitial},
                              {"PreloadRewardedVideo", &settings.PreloadRewardedVideo}}) {
        auto it = root.find(key);
        if (it == root.end())
            continue;
        if (!it->is_boolean())
            return R::Fail(Expected(source + ": " + key, "true or false", *it));
        *field = it->get<bool>();
    }

    auto list = root.find("providers");
    // A missing list is valid and gives settings without added networks, while a list of the wrong
    // type is an error.
    if (list == root.end())
        return R::Ok(std::move(settings));
    if (!list->is_array())
        return R::Fail(Expected(source + ": providers", "a list", *list));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        // The position is carried into nested messages: a wrong id type in the second entry is
        // reported at "data/ads.json: providers[1].Android.AppID".
        const std::string where = source + ": providers[" + std::to_string(i) + "]";
        if (!entry.is_object())
            return R::Fail(Expected(where, "an object", entry));
        if (std::string key = UnknownKey(entry, {"provider", "defaultProbability", "Android", "iOS"});
            !key.empty())
            return R::Fail(where + ": unknown field '" + key +
                           "' (fields: provider, defaultProbability, Android, iOS)");
        ProviderData data;
        auto provider = entry.find("provider");
        // The network is the one required field of an entry; weight and ids may be absent.
        if (provider == entry.end())
            return R::Fail(where + ": provider is missing");
        if (std::string error = ReadProvider(*provider, where + ".provider", data.provider); !error.empty())
            return R::Fail(error);
        if (auto weight = entry.find("defaultProbability"); weight != entry.end()) {
            if (!weight->is_number())
                return R::Fail(Expected(where + ".defaultProbability", "a number", *weight));
            data.defaultProbability = weight->get<float>();
            // Tested after conversion to float, so a number that became infinite there is refused
            // too. A weight of 0 is accepted.
            if (!std::isfinite(data.defaultProbability) || data.defaultProbability < 0.0f)
                return R::Fail(where + ".defaultProbability: must be 0 or more, not " + weight->dump());
        }
        for (auto [key, ids] :
             {std::pair<const char*, AdProviderID*>{"Android", &data.Android}, {"iOS", &data.iOS}}) {
            if (auto it = entry.find(key); it != entry.end())
                if (std::string error = ReadIds(*it, where + "." + key, *ids); !error.empty())
                    return R::Fail(error);
        }
        // None entries may repeat, as they create no provider. A repeated real network refuses the
        // whole text here, whereas ReplaceProviders only drops the later one.
        if (data.provider != Provider::None) {
            for (std::size_t k = 0; k < settings.providers.size(); ++k)
                if (settings.providers[k].provider == data.provider)
                    return R::Fail(where + ".provider: " + ToString(data.provider) +
                                   " is listed twice (also providers[" + std::to_string(k) +
                                   "]); a network may appear once");
        }
        // Every entry is either added or ends the parse, so positions here match those in the text
        // and the "also providers[k]" message points at the right entry.
        settings.providers.push_back(std::move(data));
    }
    return R::Ok(std::move(settings));
}

engine::Result<AdsSettings> AdsSettings::Load(const std::string& relativePath) {
    engine::Result<std::string> text = engine::ReadAssetText(relativePath);
    // A read error is passed on as it stands; errors in the content get the path in front from
    // Parse.
    if (!text.ok())
        return R::Fail(text.error());
    return Parse(text.value(), relativePath);
}

} // namespace Services::Ads
