#pragma once

#include <string>

namespace ZorvGames::Ads {

/// The Unity Ads network's ids, as the editor keeps them. Nothing in the ads layer reads them: the
/// manager takes its ids from the ads settings.
struct UnityAdsIds {
    std::string _interstititalId;
    std::string _rewardId;
    std::string AppId_Android;
    std::string AppId_IOS;

    const std::string& AppId() const { return AppId_Android; }
    const std::string& InterstititalId() const { return _interstititalId; }
    const std::string& RewardId() const { return _rewardId; }
};

} // namespace ZorvGames::Ads
