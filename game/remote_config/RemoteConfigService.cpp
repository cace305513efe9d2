/*
 * Holds the one service instance the game shares and turns default values into text. The holder
 * starts empty; DefaultInstance fills it with the offline service when it finds it empty, also
 * after a null was set.
 */
#include "game/remote_config/RemoteConfigService.h"

#include "game/remote_config/OfflineRemoteConfigService.h"

namespace Services::RemoteConfigs {
namespace {

std::shared_ptr<RemoteConfigService>& Current() {
    static std::shared_ptr<RemoteConfigService> service;
    return service;
}

} // namespace

std::shared_ptr<RemoteConfigService> RemoteConfigService::DefaultInstance() {
    std::shared_ptr<RemoteConfigService>& service = Current();
    if (!service)
        service = std::make_shared<OfflineRemoteConfigService>();
    return service;
}

// Code that already holds the earlier shared pointer keeps that service; only later
// DefaultInstance calls see the new one.
void RemoteConfigService::SetDefaultInstance(std::shared_ptr<RemoteConfigService> service) {
    Current() = std::move(service);
}

std::string RemoteConfigService::ValueText(const engine::Json& value) {
    // Dumping a string as JSON would put quotes around its text.
    if (value.is_string())
        return value.get<std::string>();
    return engine::DumpJson(value);
}

} // namespace Services::RemoteConfigs
