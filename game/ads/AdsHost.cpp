#include "game/ads/AdsHost.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ads/AdsManager.h"

namespace Services::Ads {

AdsManager* AddAdsManager(engine::GameObject& host, const std::string& settingsPath) {
    engine::Result<AdsSettings> loaded = AdsSettings::Load(settingsPath);
    AdsSettings settings;
    if (loaded.ok()) {
        settings = std::move(loaded.value());
    } else {
        engine::Log::Error("Ads: the ads settings do not read, no ad network is set up: " + loaded.error());
        if (engine::Application::isHeadless())
            engine::Application::Quit(1);
    }
    // The settings go in with the component, so that its auto start sees them.
    return host.AddComponent<AdsManager>(std::move(settings));
}

} // namespace Services::Ads
