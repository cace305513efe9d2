#include "engine/ads/AdsModule.h"

#include "engine/ads/AdNetwork.h"
#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Time.h"

namespace engine {

bool AdsModule::autoCloseRequested = false;

AdsModule::AdsModule(LocalAdNetworkSettings settings, std::string catalogPath)
    : _settings(settings), _catalogPath(std::move(catalogPath)) {}

AdsModule::~AdsModule() = default;

Status AdsModule::Init(const AppOptions&) {
    Result<HouseAdCatalog> catalog = HouseAdCatalog::Load(_catalogPath);
    if (!catalog.ok())
        return Status::Fail("the house ads do not read: " + catalog.error());
    _overlay.SetAutoClose(autoCloseRequested);
    _clock = 0.0;
    _network = std::make_shared<LocalAdNetwork>(_settings.value_or(LocalAdNetworkSettings::FromSettings()),
                                                std::move(catalog.value()), &_overlay);
    AdNetwork::SetAgent(_network);
    _render = Application::GetModule<RenderModule>();
    if (_render != nullptr)
        _render->AddOverlay(this);
    return Status::Ok();
}

void AdsModule::Tick(double seconds) {
    _clock += seconds;
    if (_network) {
        _network->SetTime(_clock);
        // Headless runs repeat exactly: what fell due reaches this frame's main-thread tasks.
        if (Application::isHeadless())
            _network->WaitUntilIdle();
    }
}

void AdsModule::AfterUpdate() {
    // This frame's real (or, headless, fixed) seconds, before the main-thread tasks run; held
    // frames count theirs in HeldFrame.
    Tick(Time::unscaledDeltaTime());
}

void AdsModule::HeldFrame(float realSeconds) {
    Tick(realSeconds);
    _overlay.Update(realSeconds);
}

void AdsModule::DrawOverlay() { _overlay.Draw(); }

void AdsModule::Shutdown() {
    _overlay.Dismiss();
    if (_render != nullptr)
        _render->RemoveOverlay(this);
    _render = nullptr;
    if (_network)
        _network->SetPresenter(nullptr);
    // Providers that bound to the network keep it; it stops with the last of them.
    AdNetwork::SetAgent(nullptr);
    _network.reset();
}

void RegisterAdsOptions() {
    ExtraOption option;
    option.name = "--ads-auto-close";
    option.help = "a shown ad closes itself after its minimum time, a rewarded video as watched to the end "
                  "(headless and autoplay runs)";
    option.apply = [](std::string_view) -> std::string {
        AdsModule::autoCloseRequested = true;
        return {};
    };
    CommandLine::AddOption(option);
}

} // namespace engine
