#pragma once

#include "engine/core/EngineModule.h"
#include "game/cloud/EmbeddedCloud.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZorvGames::PlayerSystem::Firebase {

/// Decides at start-up where the game's cloud is, before the engine's reachability check starts
/// (add it before engine::NetModule):
/// - `--offline`: nowhere; nothing is started.
/// - `--cloud URL`, or a "cloud.host" setting that is a URL: that host (a standalone
///   pawbolt-server or a hosted project); nothing is started.
/// - "cloud.host" = "embedded" (the shipped default) or `--cloud embedded`: the EmbeddedCloud on
///   127.0.0.1, and "cloud.host" becomes its address, so the reachability check and every later
///   client use it. A cloud that cannot start is logged as one error naming the reason and the game
///   plays offline.
/// On the first frame it waits (at most FIRST_CHECK_WAIT_SECONDS) for the first reachability
/// answer about the embedded cloud, so the game is online from its first frame. The run report's
/// "cloud" field says what was chosen. At shutdown the embedded cloud stops, after NetModule.
class CloudModule final : public engine::EngineModule {
public:
    enum class Mode { Offline, Embedded, Remote };
    static constexpr double FIRST_CHECK_WAIT_SECONDS = 2.0;

    CloudModule() = default;
    /// With these embedded-cloud options instead of the defaults from engine::Paths (tests).
    explicit CloudModule(EmbeddedCloudOptions embeddedOptions);
    ~CloudModule() override;

    const char* moduleName() const override { return "cloud"; }
    engine::Status Init(const engine::AppOptions& options) override;
    void PollEvents() override;
    void Shutdown() override;

    Mode mode() const { return _mode; }
    /// The cloud's base address ("http://127.0.0.1:PORT" for the embedded one); empty offline.
    const std::string& host() const { return _host; }
    /// Why the embedded cloud did not start; empty when it did or was not asked for.
    const std::string& error() const { return _error; }
    /// The running embedded cloud, or null.
    EmbeddedCloud* embedded() const { return _embedded.get(); }

    /// Set by --cloud: "embedded" or an http(s) address; empty leaves the setting's choice.
    static std::string requestedHost;
    /// Null when `value` can be given to --cloud, else why not.
    static std::optional<std::string> CheckHostOption(std::string_view value);

private:
    std::optional<EmbeddedCloudOptions> _embeddedOptions;
    std::unique_ptr<EmbeddedCloud> _embedded;
    Mode _mode = Mode::Offline;
    std::string _host;
    std::string _error;
    bool _awaitFirstCheck = false;
    bool _wentOffline = false; ///< this module turned the engine's offline flag on
};

/// Adds --cloud URL to the command line. Call before Application::Run.
void RegisterCloudOptions();

} // namespace ZorvGames::PlayerSystem::Firebase
