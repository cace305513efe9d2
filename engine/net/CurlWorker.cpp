/*
 * Drives HTTP transfers through one libcurl multi handle on a background thread. Submit queues a
 * transfer and starts or wakes the thread; Run takes the queue over, turns each entry into a
 * configured easy handle with Start, and lets libcurl call OnHeader and OnBody as data arrives. A
 * finished transfer gets its status or error text, is released, and only then reports through
 * onFinished. The mutex guards the queue, the count, the stop flag and the published multi handle;
 * the easy handles belong to the thread alone, so cancelling goes through an atomic flag that Run
 * looks at.
 */
#include "engine/net/CurlWorker.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>

namespace engine::detail {
namespace {

// Guards the global libcurl set-up, which both the worker and the reachability check ask for.
std::once_flag g_curlInit;

/// A transfer on the thread, with what libcurl needs to keep alive while it runs.
struct Running {
    // Shared ownership keeps the URL, the body and the response buffers alive while libcurl works
    // on them, even if the submitter lets go.
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    // libcurl holds raw pointers to this buffer and to the Running itself, so the object must stay
    // at one address; that is why it lives behind a unique_ptr. The zeroed first byte lets
    // Describe see that no detail was written.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Set by OnBody so that Describe can tell the size limit from other write errors.
    bool tooLarge = false;
};

std::string Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return std::string(s);
}

// libcurl calls this once per header line, including the status line and the blank line that ends
// the headers. Returning anything but the full byte count would abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* run = static_cast<Running*>(user);
    const std::size_t n = size * count;
    const std::string line = Trim(std::string_view(data, n));
    HttpTransfer& t = *run->transfer;
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim (100) or redirect response came before this one.
        t.responseHeaders.clear();
        t.reason.clear();
        // The reason follows the second space: "HTTP/1.1 404 Not Found" has spaces at 8 and 12 and
        // gives "Not Found". "HTTP/2 200" has just one, so the reason stays empty.
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
        if (second != std::string::npos)
            t.reason = Trim(std::string_view(line).substr(second + 1));
    } else if (const std::size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
        // Splitting at the first colon leaves later colons in the value. A header sent twice is
        // kept as two entries, in order of arrival.
        t.responseHeaders.emplace_back(Trim(std::string_view(line).substr(0, colon)),
                                       Trim(std::string_view(line).substr(colon + 1)));
    }
    return n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* run = static_cast<Running*>(user);
    const std::size_t n = size * count;
    std::string& body = run->transfer->responseBody;
    // A limit of 0 means no limit. With a limit of 10 and 8 bytes held, 2 more are accepted; 3
    // more are refused as a whole and the body stays at 8.
    if (run->transfer->maxResponseBytes > 0 && body.size() + n > run->transfer->maxResponseBytes) {
        run->tooLarge = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    body.append(data, n);
    return n;
}

// Joins a fixed summary with libcurl's own detail. The detail comes from the error buffer when
// libcurl filled it, otherwise from the generic text for the code.
std::string Describe(CURLcode code, const Running& run) {
    std::string summary;
    switch (code) {
    case CURLE_COULDNT_CONNECT:
        summary = "Cannot connect to destination host";
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        summary = "Cannot resolve destination host";
        break;
    case CURLE_COULDNT_RESOLVE_PROXY:
        summary = "Cannot resolve proxy";
        break;
    case CURLE_OPERATION_TIMEDOUT:
        summary = "Request timeout";
        break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
        summary = "Secure connection failed (TLS or certificate)";
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        summary = "Malformed or unsupported address";
        break;
    case CURLE_TOO_MANY_REDIRECTS:
        summary = "Too many redirects";
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        summary = "Connection lost";
        break;
    default:
        summary = "Network error";
        break;
    }
    if (code == CURLE_WRITE_ERROR && run.tooLarge)
        return "Response larger than " + std::to_string(run.transfer->maxResponseBytes) + " bytes";
    const std::string detail = run.errorBuffer[0] != '\0' ? Trim(run.errorBuffer) : curl_easy_strerror(code);
    return summary + " (" + detail + ")";
}

// Builds the easy handle and adds it to the multi handle; no data moves until the next
// curl_multi_perform. Runs on the worker thread, the one that uses the multi handle for transfers.
std::unique_ptr<Running> Start(CURLM* multi, std::shared_ptr<HttpTransfer> transfer) {
    auto run = std::make_unique<Running>();
    run->transfer = std::move(transfer);
    HttpTransfer& t = *run->transfer;
    CURL* easy = curl_easy_init();
    run->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // An address without a scheme is taken as https rather than guessed from the host name.
    curl_easy_setopt(easy, CURLOPT_DEFAULT_PROTOCOL, "https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, t.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, t.timeoutMs);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host being connected to.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "PawBolt/1.0");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, run->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, run.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, run.get());
    // Lets Run get from a finished easy handle back to its Running.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, run.get());

    if (t.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (t.method == "HEAD") {
        // Without this libcurl would wait for a body that a HEAD response does not carry.
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    }
    if (t.hasBody) {
        // The explicit size lets the body hold zero bytes. libcurl does not copy the data, so the
        // transfer's body must stay unchanged until Release.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.body.data());
    }
    bool hasContentType = false;
    for (const auto& [name, value] : t.headers) {
        // The comparison ignores case, so "content-type" counts as well.
        hasContentType = hasContentType || curl_strequal(name.c_str(), "Content-Type");
        run->headers = curl_slist_append(run->headers, (name + ": " + value).c_str());
    }
    // No "Expect: 100-continue" round trip for larger bodies, and no form type guessed for a
    // body without one.
    run->headers = curl_slist_append(run->headers, "Expect:");
    // A name with nothing after its colon tells libcurl to leave out the header it would otherwise
    // add.
    if (t.hasBody && !hasContentType)
        run->headers = curl_slist_append(run->headers, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, run->headers);
    curl_multi_add_handle(multi, easy);
    return run;
}

// The order matters: the handle leaves the multi handle before it is cleaned up, and the header
// list is freed last because the easy handle refers to it until then.
void Release(CURLM* multi, Running& run) {
    curl_multi_remove_handle(multi, run.easy);
    curl_easy_cleanup(run.easy);
    curl_slist_free_all(run.headers);
    run.easy = nullptr;
    run.headers = nullptr;
}

} // namespace

void EnsureCurlInitialised() {
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlWorker& CurlWorker::Shared() {
    static CurlWorker worker;
    return worker;
}

CurlWorker::~CurlWorker() { Stop(); }

void CurlWorker::Submit(std::shared_ptr<HttpTransfer> transfer) {
    EnsureCurlInitialised();
    std::unique_lock lock(_mutex);
    _incoming.push_back(std::move(transfer));
    ++_active;
    // Not joinable means never started or joined by Stop, which leaves the stop flag set; it must
    // be cleared before a new thread reads it.
    if (!_thread.joinable()) {
        _stopping = false;
        _thread = std::thread([this] { Run(); });
    } else if (_multi != nullptr) {
        curl_multi_wakeup(static_cast<CURLM*>(_multi));
    }
}

void CurlWorker::Cancel(const std::shared_ptr<HttpTransfer>& transfer) {
    // The flag is set before the wake-up, so the pass that follows sees it. A transfer still in
    // the queue is dropped when Run picks it up.
    transfer->cancelled.store(true);
    std::lock_guard lock(_mutex);
    if (_multi != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

// Must not be called from onFinished: that runs on the worker thread, which cannot join itself.
void CurlWorker::Stop() {
    {
        std::lock_guard lock(_mutex);
        if (!_thread.joinable())
            return;
        _stopping = true;
        if (_multi != nullptr)
            curl_multi_wakeup(static_cast<CURLM*>(_multi));
    }
    // Joined without the mutex, because Run needs it to see the stop flag and to withdraw its
    // handle.
    _thread.join();
    std::lock_guard lock(_mutex);
    _incoming.clear();
    _active = 0;
}

// May lag a little: a transfer that has ended is counted until the next pass of Run, so inside its
// own onFinished it still counts.
std::size_t CurlWorker::activeCount() {
    std::lock_guard lock(_mutex);
    return _active;
}

void CurlWorker::Run() {
    CURLM* multi = curl_multi_init();
    {
        std::lock_guard lock(_mutex);
        _multi = multi;
    }
    std::vector<std::unique_ptr<Running>> running;
    std::vector<std::shared_ptr<HttpTransfer>> fresh;
    std::size_t ended = 0; // cancelled or finished since the count was last brought down
    while (true) {
        {
            std::lock_guard lock(_mutex);
            _active -= std::min(ended, _active);
            ended = 0;
            if (_stopping)
                break;
            // Swapping keeps the lock short and lets Submit go on queueing while the new transfers
            // are set up.
            fresh.swap(_incoming);
        }
        for (auto& t : fresh) {
            if (t->cancelled.load())
                ++ended;
            else
                running.push_back(Start(multi, std::move(t)));
        }
        fresh.clear();
        std::erase_if(running, [&](std::unique_ptr<Running>& run) {
            if (!run->transfer->cancelled.load())
                return false;
            Release(multi, *run);
            ++ended;
            return true;
        });

        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Running* run = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&run));
            HttpTransfer& t = *run->transfer;
            // This means that the exchange completed, not that the server agreed: a 404 lands here
            // with its status and no network error.
            if (msg->data.result == CURLE_OK) {
                curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &t.status);
            } else {
                t.networkError = true;
                t.errorText = Describe(msg->data.result, *run);
            }
            // The message is not valid once its handle has been removed, so the result is read
            // before this.
            Release(multi, *run);
            // Called without the mutex, so the callback may submit or cancel transfers. The
            // Running is erased only afterwards, because it keeps the transfer referred to here
            // alive.
            if (!t.cancelled.load() && t.onFinished)
                t.onFinished();
            ++ended;
            std::erase_if(running, [run](const std::unique_ptr<Running>& r) { return r.get() == run; });
        }
        // Waits up to a second for socket activity, a libcurl timer or a wake-up; one sent before
        // the wait begins ends it at once. If something ended, the wait is skipped so that the
        // count comes down promptly.
        if (ended == 0)
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& run : running)
        Release(multi, *run);
    running.clear();
    {
        std::lock_guard lock(_mutex);
        // Withdrawn under the mutex before the clean-up, so Submit, Cancel and Stop cannot wake a
        // freed handle.
        _multi = nullptr;
    }
    curl_multi_cleanup(multi);
}

} // namespace engine::detail
