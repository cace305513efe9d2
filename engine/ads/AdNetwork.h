#pragma once

#include "engine/ads/AdNetworkAgent.h"

#include <memory>

namespace engine {

/// The process's ad network agent. The ads module installs the local ad network at start-up and
/// takes it away at shutdown; providers keep the agent they bound to (shared ownership), so it
/// lives as long as they do. Main thread only.
class AdNetwork {
public:
    /// The installed agent, or nullptr when none is (no ads module).
    static std::shared_ptr<AdNetworkAgent> agent();
    static void SetAgent(std::shared_ptr<AdNetworkAgent> agent);
};

} // namespace engine
