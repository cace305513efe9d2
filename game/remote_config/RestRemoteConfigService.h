#pragma once

#include "game/remote_config/RemoteConfigService.h"

#include <map>
#include <memory>
#include <string>

namespace Services::RemoteConfigs {

/// The remote configuration client over the Remote Config REST fetch
/// (`POST <base>/v1/projects/<project>/namespaces/firebase:fetch?key=<API key>`), as pawbolt-server
/// and a hosted project serve it. A fetch keeps the ETag, so an unchanged template answers
/// "NO_CHANGE" and the values last fetched stay; Activate makes the fetched values the ones read.
/// Reachability is the engine's connection check. Main thread only.
class RestRemoteConfigService final : public RemoteConfigService {
public:
    struct Settings {
        std::string base; ///< ".../firebaseremoteconfig.googleapis.com" or a pawbolt-server's same path
        std::string projectId;
        std::string apiKey;
    };
    static Settings SettingsFrom(std::string base, std::string projectId, std::string apiKey) {
        return {std::move(base), std::move(projectId), std::move(apiKey)};
    }

    explicit RestRemoteConfigService(Settings settings);
    ~RestRemoteConfigService() override;

    void SetDefaults(const engine::Json& defaults) override;
    bool IsNetworkReachable() const override;
    /// Always asks the server (the cache age is not used: one fetch per launch).
    void FetchAsync(std::int64_t cacheAgeSeconds, FetchCallback onDone) override;
    bool Activate() override;
    std::vector<std::string> Keys() const override;
    std::string GetValueText(const std::string& key) const override;

private:
    Settings _settings;
    engine::Json _defaults = engine::Json::object();
    std::map<std::string, std::string> _fetched;
    std::map<std::string, std::string> _active;
    bool _hasFetched = false;
    std::string _etag;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Services::RemoteConfigs
