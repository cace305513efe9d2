#include "engine/net/NetModule.h"

#include "engine/core/CommandLine.h"
#include "engine/io/Settings.h"
#include "engine/net/CurlWorker.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"

namespace engine {

Status NetModule::Init(const AppOptions&) {
    Network::StartChecking(Settings::GetString("cloud.host"),
                           Settings::GetFloat("net.reachabilityIntervalSeconds", 5.0),
                           Settings::GetFloat("net.reachabilityTimeoutSeconds", 3.0));
    return Status::Ok();
}

void NetModule::PollEvents() {
    WebRequest::AbortOrphans();
    Network::DispatchReachabilityChanges();
}

void NetModule::Shutdown() {
    WebRequest::AbortAll();
    detail::CurlWorker::Shared().Stop();
    Network::StopChecking();
}

void RegisterNetOptions() {
    CommandLine::AddOption({"--offline", "", "play without the network: the cloud host reads as unreachable",
                            [](std::string_view) {
                                Network::SetOffline(true);
                                return std::string();
                            }});
}

} // namespace engine
