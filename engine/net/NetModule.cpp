/*
 * Ties the network code to the application's life cycle: Init decides whether the reachability
 * thread runs, PollEvents does the per-frame work, and Shutdown ends requests and threads. An
 * unreachable or unset host is not a start-up error; Init returns Ok on each path.
 */
#include "engine/net/NetModule.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/io/Settings.h"
#include "engine/net/CurlWorker.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"

namespace engine {

Status NetModule::Init(const AppOptions&) {
    const std::string host = Settings::GetString("cloud.host");
    if (Network::isOffline()) {
        // Playing offline touches no host at all.
        Log::Info("Network: offline: the cloud host is not checked");
        return Status::Ok();
    }
    if (host == Network::EMBEDDED_HOST) {
        Log::Warning(
            "Network: the setting 'cloud.host' asks for the embedded cloud, but none was started; the "
            "network reads as unreachable");
        return Status::Ok();
    }
    // An empty host is passed on as well; StartChecking warns about it and starts no thread.
    Network::StartChecking(host, Settings::GetFloat("net.reachabilityIntervalSeconds", 5.0),
                           Settings::GetFloat("net.reachabilityTimeoutSeconds", 3.0));
    return Status::Ok();
}

void NetModule::PollEvents() {
    WebRequest::AbortOrphans();
    Network::DispatchReachabilityChanges();
}

// Requests are aborted before the worker they run on is stopped. Nothing may be submitted
// afterwards, since a Submit would start the thread again.
void NetModule::Shutdown() {
    WebRequest::AbortAll();
    detail::CurlWorker::Shared().Stop();
    Network::StopChecking();
}

void RegisterNetOptions() {
    CommandLine::AddOption(
        {"--offline", "",
         "play without the network: no cloud is started and the cloud host reads as unreachable "
         "(default: online)",
         [](std::string_view) {
             // Init reads this flag, so the options must be parsed before the modules start.
             Network::SetOffline(true);
             return std::string();
         }});
}

} // namespace engine
