/*
 * Answers whether the cloud host can be reached, from the latest result of a background thread
 * that probes it at intervals. The thread writes its result to an atomic, so IsReachable does not
 * block on a probe. Listeners are not called from that thread: DispatchReachabilityChanges
 * compares the current answer with the last one told and invokes the event on its caller's thread.
 */
#include "engine/net/Network.h"

#include "engine/core/Log.h"
#include "engine/net/CurlWorker.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
#include <thread>

namespace engine {
namespace {

/// Whether a TCP (and for https a verified TLS) connection to the host can be made.
bool Probe(const std::string& host, long timeoutMs) {
    CURL* easy = curl_easy_init();
    if (easy == nullptr)
        return false;
    curl_easy_setopt(easy, CURLOPT_URL, host.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "https");
    // Stops after the connection is made and sends no HTTP request. A host without a scheme is
    // probed with https, so its certificate has to verify too.
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    return code == CURLE_OK;
}

struct Checker {
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    bool stopping = false;
    bool checkRequested = false;
    std::string host;
    std::atomic<bool> reachable{false};
    std::atomic<std::uint64_t> checks{0};

    ~Checker() { Stop(); }

    // Also works when no thread runs; it then just resets the state. A probe under way is not
    // interrupted, so the join can take as long as the probe's timeout.
    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
        std::lock_guard lock(mutex);
        // Left set, this would end the next checking thread after its first probe.
        stopping = false;
        host.clear();
        reachable.store(false);
        checks.store(0);
    }

    void Run(std::string target, std::chrono::milliseconds interval, long timeoutMs) {
        bool last = false;
        while (true) {
            const bool now = Probe(target, timeoutMs);
            reachable.store(now);
            // The first result is logged whatever it is, later ones only on a change: no, no, yes,
            // yes logs the first and the third.
            if (now != last || checks.load() == 0)
                Log::Info("Network: the cloud host " + target +
                          (now ? " is reachable" : " is not reachable"));
            last = now;
            checks.fetch_add(1);
            std::unique_lock lock(mutex);
            // The interval runs from the end of a probe. The condition is tested before sleeping,
            // so a request made during the probe leads to another one at once; several requests
            // merge into one.
            wake.wait_for(lock, interval, [this] { return stopping || checkRequested; });
            if (stopping)
                return;
            checkRequested = false;
        }
    }
};

Checker& C() {
    static Checker checker;
    return checker;
}

std::atomic<bool> g_offline{false};
std::atomic<int> g_forced{-1}; // -1 none, 0 false, 1 true
// Starts as false, so a network that is unreachable from the start raises no event.
bool g_told = false;           // main thread only

} // namespace

bool Network::IsReachable() {
    // A forced answer wins over everything, the offline flag included.
    if (const int forced = g_forced.load(); forced >= 0)
        return forced == 1;
    return !g_offline.load() && C().reachable.load();
}

void Network::StartChecking(std::string host, double intervalSeconds, double timeoutSeconds) {
    Checker& c = C();
    // The old thread has to be joined first: assigning to a std::thread that is still joinable
    // ends the program.
    c.Stop();
    if (host.empty()) {
        Log::Warning(
            "Network: no cloud host is configured (setting 'cloud.host'); the network reads as unreachable");
        return;
    }
    detail::EnsureCurlInitialised();
    // 0.5 gives 500 ms. NaN, infinity and values up to 0.05 give 5000 ms, which also keeps the
    // thread from probing without a pause.
    const auto interval = std::chrono::milliseconds(static_cast<long>(std::lround(
        1000.0 * (std::isfinite(intervalSeconds) && intervalSeconds > 0.05 ? intervalSeconds : 5.0))));
    const long timeoutMs =
        std::lround(1000.0 * (std::isfinite(timeoutSeconds) && timeoutSeconds > 0.0 ? timeoutSeconds : 3.0));
    std::lock_guard lock(c.mutex);
    c.host = host;
    c.checkRequested = false;
    // The thread gets its own copy of the host, so it can read it without the mutex; c.host serves
    // checkedHost.
    c.thread = std::thread([&c, host, interval, timeoutMs] { c.Run(host, interval, timeoutMs); });
}

void Network::StopChecking() { C().Stop(); }

void Network::CheckNow() {
    Checker& c = C();
    {
        std::lock_guard lock(c.mutex);
        // With no thread running the request has no effect, as StartChecking clears it.
        c.checkRequested = true;
    }
    c.wake.notify_all();
}

std::uint64_t Network::checkCount() { return C().checks.load(); }

std::string Network::checkedHost() {
    std::lock_guard lock(C().mutex);
    return C().host;
}

void Network::SetOffline(bool offline) { g_offline.store(offline); }
bool Network::isOffline() { return g_offline.load(); }

void Network::ForceReachability(std::optional<bool> reachable) {
    g_forced.store(reachable ? (*reachable ? 1 : 0) : -1);
}

Event<bool>& Network::ReachabilityChanged() {
    static Event<bool> changed;
    return changed;
}

void Network::DispatchReachabilityChanges() {
    // Only the state at each call counts: a drop that recovers between two calls goes untold.
    const bool now = IsReachable();
    if (now == g_told)
        return;
    // Stored before the event, so a listener that asks lastToldReachability gets the new answer
    // and a nested dispatch does not repeat it.
    g_told = now;
    ReachabilityChanged().Invoke(now);
}

bool Network::lastToldReachability() { return g_told; }

} // namespace engine
