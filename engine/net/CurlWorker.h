#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine::detail {

/// curl_global_init, once per process, before the first transfer or check.
void EnsureCurlInitialised();

/// One HTTP exchange as the transfer thread sees it. The request half is fixed before it is
/// submitted; the worker writes the response half and then calls onFinished, once, on its own
/// thread (never for a cancelled transfer).
struct HttpTransfer {
    using Headers = std::vector<std::pair<std::string, std::string>>;

    std::string method = "GET";
    std::string url;
    std::string body;
    bool hasBody = false;
    Headers headers; // "Content-Type" among them when there is a body
    long timeoutMs = 10'000;
    std::size_t maxResponseBytes = 0;

    long status = 0;
    std::string reason; // "Not Found"
    Headers responseHeaders;
    std::string responseBody;
    bool networkError = false;
    std::string errorText;

    std::atomic<bool> cancelled{false};
    std::function<void()> onFinished;
};

/// Runs HTTP transfers on one background thread with a libcurl multi handle: many at once, none on
/// the main thread. Certificates and host names are always verified for HTTPS; only http and https
/// are spoken, also after a redirect.
class CurlWorker {
public:
    static CurlWorker& Shared();
    ~CurlWorker();

    /// Thread-safe. Starts the thread on first use.
    void Submit(std::shared_ptr<HttpTransfer> transfer);
    /// Thread-safe. The transfer stops soon; its onFinished is not called.
    void Cancel(const std::shared_ptr<HttpTransfer>& transfer);
    /// Drops every transfer (without calling anybody) and joins the thread. The next Submit starts
    /// it again.
    void Stop();
    /// Transfers submitted and not yet finished or cancelled.
    std::size_t activeCount();

private:
    CurlWorker() = default;
    void Run();

    std::mutex _mutex;
    std::vector<std::shared_ptr<HttpTransfer>> _incoming;
    std::size_t _active = 0;
    bool _stopping = false;
    void* _multi = nullptr; // CURLM*, owned by the thread; for wake-ups
    std::condition_variable _started;
    std::thread _thread;
};

} // namespace engine::detail
