#pragma once

#include <string>

namespace Services::Ads {

/// The kinds of full-screen ad; the values are fixed.
enum class AdType { Test = 0, Interstitial = 1, RewardedVideo = 2 };

/// "Test", "Interstitial" or "RewardedVideo"; the number for any other value.
std::string ToString(AdType type);

} // namespace Services::Ads
