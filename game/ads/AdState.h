#pragma once

#include <string>

namespace Services::Ads {

/// Where a provider stands with one kind of ad. The values are fixed and their names are what
/// callers are told: 97 to 99 are the failure states, 5 and 6 the completion states.
enum class AdState {
    None = 0,
    Init = 1,
    Loading = 2,
    Ready = 3,
    Showing = 4,
    /// Watched to the end (a rewarded video earned its reward).
    Finished = 5,
    /// Closed without reward.
    Skipped = 6,
    NoConnection = 97,
    NoAds = 98,
    Failed = 99,
};

/// The state's name ("NoAds", ...); the number for any other value.
std::string ToString(AdState state);

} // namespace Services::Ads
