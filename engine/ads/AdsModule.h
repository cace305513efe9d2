#pragma once

#include "engine/ads/AdOverlay.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/EngineModule.h"
#include "engine/render/RenderModule.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {

/// The desktop's ad network: at start-up it reads the house ads (assets/ads/ads.json; a bad file
/// stops start-up with a message naming the file, ad and field), starts the local ad network
/// with the settings "ads.local.*" and installs it as the process's ad network agent
/// (AdNetwork), and draws the ad overlay above every canvas. Add it after the interface modules.
/// While an ad is up the game is held (Application::Hold) and the overlay runs in HeldFrame.
class AdsModule final : public EngineModule, public RenderOverlay {
public:
    AdsModule() = default;
    /// With these network settings instead of the settings file's (tests).
    explicit AdsModule(LocalAdNetworkSettings settings, std::string catalogPath = "ads/ads.json");
    ~AdsModule() override;

    const char* moduleName() const override { return "ads"; }
    Status Init(const AppOptions& options) override;
    void AfterUpdate() override;
    void HeldFrame(float realSeconds) override;
    void DrawOverlay() override;
    void Shutdown() override;

    AdOverlay& overlay() { return _overlay; }
    /// The local ad network (null before Init and after Shutdown).
    const std::shared_ptr<LocalAdNetwork>& network() const { return _network; }

    /// Set by --ads-auto-close.
    static bool autoCloseRequested;

private:
    void Tick(double seconds);

    std::optional<LocalAdNetworkSettings> _settings;
    std::string _catalogPath = "ads/ads.json";
    AdOverlay _overlay;
    std::shared_ptr<LocalAdNetwork> _network;
    RenderModule* _render = nullptr;
    double _clock = 0.0;
};

/// Adds --ads-auto-close to the command line. Call before Application::Run.
void RegisterAdsOptions();

} // namespace engine
