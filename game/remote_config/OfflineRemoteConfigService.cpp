/*
 * Answers remote configuration requests from the defaults alone: SetDefaults keeps a copy, and
 * Keys and GetValueText read from it, so both come back empty until defaults arrive.
 */
#include "game/remote_config/OfflineRemoteConfigService.h"

#include "engine/tasks/MainThread.h"

namespace Services::RemoteConfigs {

void OfflineRemoteConfigService::SetDefaults(const engine::Json& defaults) {
    // Anything but an object becomes an empty object, so the key iteration and lookup below always
    // work on one.
    _defaults = defaults.is_object() ? defaults : engine::Json::object();
}

void OfflineRemoteConfigService::FetchAsync(std::int64_t, FetchCallback onDone) {
    if (!onDone)
        return;
    // The callback moves into the posted task, which may outlive this call's parameter.
    engine::MainThread::Post([onDone = std::move(onDone)] {
        FetchOutcome outcome;
        outcome.task = FetchTask::Faulted;
        outcome.error = "this build has no remote configuration client";
        onDone(outcome);
    });
}

std::vector<std::string> OfflineRemoteConfigService::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(_defaults.size());
    for (auto it = _defaults.begin(); it != _defaults.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

std::string OfflineRemoteConfigService::GetValueText(const std::string& key) const {
    auto it = _defaults.find(key);
    return it == _defaults.end() ? std::string() : ValueText(*it);
}

} // namespace Services::RemoteConfigs
