#pragma once

#include "engine/core/EngineModule.h"

namespace engine {

/// Runs the network side: at start-up it starts the reachability check of the cloud host
/// (settings "cloud.host", "net.reachabilityIntervalSeconds", "net.reachabilityTimeoutSeconds"),
/// unless the game plays offline (--offline) or the host is still Network::EMBEDDED_HOST (no
/// embedded cloud was started: unreachable);
/// each frame it cancels web requests whose owner was destroyed and tells Network::ReachabilityChanged
/// listeners of a changed answer; at shutdown it cancels every
/// request and stops the background threads. Add it with Application::AddModule before Init.
class NetModule final : public EngineModule {
public:
    const char* moduleName() const override { return "net"; }
    Status Init(const AppOptions& options) override;
    void PollEvents() override;
    void Shutdown() override;
};

/// Adds the command-line option --offline (the network reads as unreachable). Call before
/// Application::Run.
void RegisterNetOptions();

} // namespace engine
