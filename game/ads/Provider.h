#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Services::Ads {

/// The ad networks the game can use; the values are fixed.
enum class Provider { None = 0, UnityAds = 1, AdMob = 2, AdColony = 3, IronSource = 4 };

/// "None", "UnityAds", "AdMob", "AdColony" or "IronSource"; the number for any other value.
std::string ToString(Provider provider);
/// The provider of that name (exact spelling), or none.
std::optional<Provider> ProviderFromName(std::string_view name);

} // namespace Services::Ads
