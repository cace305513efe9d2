#pragma once

#include <string>

namespace ZorvGames::Ads {

/// The AdMob network's ids per platform, as the editor keeps them. Nothing in the ads layer reads
/// them: the manager takes its ids from the ads settings.
struct AdmobAdsIds {
    std::string _appId_Android;
    std::string _appId_IOS;
    std::string _interstitial_android;
    std::string _interstitial_ios;
    std::string _reward_android;
    std::string _reward_ios;

    const std::string& AppId() const { return _appId_Android; }
    const std::string& InsterstitialId() const { return _interstitial_android; }
    const std::string& RewardId() const { return _reward_android; }
};

} // namespace ZorvGames::Ads
