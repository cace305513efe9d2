/*
 * Holds the process's one agent in a function-local static, empty until SetAgent fills it;
 * replacing it drops only this reference.
 */
#include "engine/ads/AdNetwork.h"

namespace engine {
namespace {

std::shared_ptr<AdNetworkAgent>& Installed() {
    static std::shared_ptr<AdNetworkAgent> agent;
    return agent;
}

} // namespace

std::shared_ptr<AdNetworkAgent> AdNetwork::agent() { return Installed(); }

void AdNetwork::SetAgent(std::shared_ptr<AdNetworkAgent> agent) { Installed() = std::move(agent); }

} // namespace engine
