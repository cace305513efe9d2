#pragma once

#include "game/remote_config/RemoteConfigService.h"

namespace Services::RemoteConfigs {

/// The service of a build without a remote configuration client: the network counts as
/// unreachable, so providers answer from the defaults handed to it.
class OfflineRemoteConfigService final : public RemoteConfigService {
public:
    void SetDefaults(const engine::Json& defaults) override;
    bool IsNetworkReachable() const override { return false; }
    /// Never reaches a server: reports a faulted fetch on the main thread.
    void FetchAsync(std::int64_t cacheAgeSeconds, FetchCallback onDone) override;
    bool Activate() override { return false; }
    std::vector<std::string> Keys() const override;
    std::string GetValueText(const std::string& key) const override;

private:
    engine::Json _defaults = engine::Json::object();
};

} // namespace Services::RemoteConfigs
