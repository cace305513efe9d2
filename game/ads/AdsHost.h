#pragma once

#include <string>

namespace engine {
class GameObject;
}

namespace Services::Ads {

class AdsManager;

/// Adds an AdsManager with the settings of assets/<settingsPath> to `host` (the persistent
/// application object, or a test scene's object) and returns it. A settings file that does not
/// read is logged as an error naming the file, entry and field, ends a headless run with exit
/// code 1, and leaves a manager without networks, whose every show fails with "NoAds".
AdsManager* AddAdsManager(engine::GameObject& host, const std::string& settingsPath = "data/ads.json");

} // namespace Services::Ads
