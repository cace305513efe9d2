/*
 * Turns ad kinds, states and networks into text, and network names back into values. Kinds and
 * states use switches, while networks share one table for both directions, so a listed network's
 * name reads back as the same network.
 */
#include "game/ads/AdState.h"
#include "game/ads/AdType.h"
#include "game/ads/Provider.h"

#include <array>
#include <utility>

namespace Services::Ads {

std::string ToString(AdType type) {
    switch (type) {
    case AdType::Test:
        return "Test";
    case AdType::Interstitial:
        return "Interstitial";
    case AdType::RewardedVideo:
        return "RewardedVideo";
    }
    // Reached only by a value without an enumerator: one cast from 7 gives "7".
    return std::to_string(static_cast<int>(type));
}

std::string ToString(AdState state) {
    switch (state) {
    case AdState::None:
        return "None";
    case AdState::Init:
        return "Init";
    case AdState::Loading:
        return "Loading";
    case AdState::Ready:
        return "Ready";
    case AdState::Showing:
        return "Showing";
    case AdState::Finished:
        return "Finished";
    case AdState::Skipped:
        return "Skipped";
    case AdState::NoConnection:
        return "NoConnection";
    case AdState::NoAds:
        return "NoAds";
    case AdState::Failed:
        return "Failed";
    }
    return std::to_string(static_cast<int>(state));
}

namespace {
// A new network needs an entry here and a larger array size; without the entry its name is not
// recognised and ToString gives its number.
constexpr std::array<std::pair<std::string_view, Provider>, 5> kProviders = {{
    {"None", Provider::None},
    {"UnityAds", Provider::UnityAds},
    {"AdMob", Provider::AdMob},
    {"AdColony", Provider::AdColony},
    {"IronSource", Provider::IronSource},
}};
} // namespace

std::string ToString(Provider provider) {
    for (const auto& [name, value] : kProviders)
        if (value == provider)
            return std::string(name);
    return std::to_string(static_cast<int>(provider));
}

// The match is exact, so "admob" gives nullopt. "None" is a listed name and gives Provider::None,
// not nullopt.
std::optional<Provider> ProviderFromName(std::string_view name) {
    for (const auto& [n, value] : kProviders)
        if (n == name)
            return value;
    return std::nullopt;
}

} // namespace Services::Ads
