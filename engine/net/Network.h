#pragma once

#include "engine/core/Event.h"

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// Whether the network is reachable, as a background check of the configured cloud host finds it:
/// the host is connected to (TCP, and TLS for https) every few seconds on a thread of its own and
/// the answer is cached, so reading it costs nothing. False before the first check has answered,
/// when no host is configured, and always with --offline. Tests can force either answer.
class Network {
public:
    /// The value of "cloud.host" that asks the game to start its own cloud in-process (the
    /// shipped default). The game replaces the setting with the address it bound before NetModule
    /// starts; NetModule checks nothing while the setting still holds this value.
    static constexpr const char* EMBEDDED_HOST = "embedded";

    static bool IsReachable();

    /// Starts (or restarts) the background check of `host` ("http://127.0.0.1:8787",
    /// "https://cloud.example", or a bare "host:port", taken as https) every intervalSeconds, each
    /// attempt given at most timeoutSeconds. The first check starts at once. NetModule calls it
    /// at start-up with the settings "cloud.host", "net.reachabilityIntervalSeconds" and
    /// "net.reachabilityTimeoutSeconds".
    static void StartChecking(std::string host, double intervalSeconds = 5.0, double timeoutSeconds = 3.0);
    /// Stops the check and forgets its answer.
    static void StopChecking();
    /// Asks for a check now rather than at the end of the interval (does not wait for it).
    static void CheckNow();
    /// Checks answered since StartChecking.
    static std::uint64_t checkCount();
    /// The host being checked; empty when none.
    static std::string checkedHost();

    /// --offline: IsReachable is false whatever the check finds.
    static void SetOffline(bool offline);
    static bool isOffline();
    /// Tests: a fixed answer (over --offline too); nullopt goes back to the check.
    static void ForceReachability(std::optional<bool> reachable);

    /// Raised on the main thread with the new answer when IsReachable changes (the check's
    /// answer, --offline or a forced answer). Main thread only, like every Event.
    static Event<bool>& ReachabilityChanged();
    /// Compares IsReachable with the answer last told and raises ReachabilityChanged when it
    /// differs. NetModule calls it each frame with the platform events; main thread only.
    static void DispatchReachabilityChanges();
    /// The answer last told by DispatchReachabilityChanges (false at start).
    static bool lastToldReachability();
};

} // namespace engine
