/*
 * Runs HTTP exchanges whose results arrive on the main thread. Send checks the options, copies
 * them into a transfer and hands it to the shared curl worker; the finished transfer posts a task
 * that leads to Deliver, which moves the answer into the request and runs the callback. A list of
 * requests in flight holds a strong reference to each one from Send until Deliver or Cancel
 * removes it. Whichever of those two comes first sets _done, and the other then does nothing.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/io/Settings.h"
#include "engine/net/CurlWorker.h"
#include "engine/tasks/MainThread.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exception>

namespace engine {
namespace {

constexpr double kDefaultTimeoutSeconds = 10.0;
constexpr std::array<std::string_view, 6> kMethods = {"GET", "HEAD", "PUT", "PATCH", "POST", "DELETE"};

// Owns the sent requests, so a caller may drop its pointer. The list has no lock, which is why
// sending, delivering and cancelling must stay on one thread.
std::vector<std::shared_ptr<WebRequest>>& InFlight() {
    static std::vector<std::shared_ptr<WebRequest>> list;
    return list;
}

// May release the last reference to the request, so Deliver and Cancel hold one of their own
// before calling it.
void RemoveFromInFlight(const WebRequest* request) {
    std::erase_if(InFlight(), [request](const std::shared_ptr<WebRequest>& r) { return r.get() == request; });
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool HasLineBreakOrNul(std::string_view s) {
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != s.npos;
}

/// The address without its query and fragment, which may carry tokens: for messages.
std::string ForMessages(std::string_view url) { return std::string(url.substr(0, url.find_first_of("?#"))); }

/// Why the request cannot be sent, or empty.
std::string CheckRequest(const WebRequestOptions& o) {
    // The match is case-sensitive: "GET" passes, "get" is refused.
    if (std::find(kMethods.begin(), kMethods.end(), o.method) == kMethods.end())
        return "unknown HTTP method '" + o.method + "' (GET, HEAD, PUT, PATCH, POST or DELETE)";
    const std::size_t colon = o.url.find("://");
    const std::string_view scheme = std::string_view(o.url).substr(0, colon == std::string::npos ? 0 : colon);
    if (!EqualsNoCase(scheme, "http") && !EqualsNoCase(scheme, "https"))
        return "the address '" + ForMessages(o.url) + "' is not an http:// or https:// address";
    if (std::any_of(o.url.begin(), o.url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return "the address '" + ForMessages(o.url) + "' contains spaces or control characters";
    for (const auto& [name, value] : o.headers) {
        // A colon, a space or a line break in a name would change how the header line is split, so
        // "X-A: b" is refused as a name.
        const bool badName =
            name.empty() || name.find(':') != std::string::npos ||
            std::any_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 127;
            });
        if (badName)
            return "the request header name '" + name + "' is not a valid header name";
        if (HasLineBreakOrNul(value))
            return "the request header '" + name + "' has a line break in its value";
    }
    // Checked apart from the headers because Send adds the content type to them only after this
    // check.
    if (HasLineBreakOrNul(o.contentType))
        return "the content type has a line break";
    return {};
}

// The request's own value wins, then the setting, then the default. Zero, negative, NaN and
// infinite values fall through to the next choice.
double TimeoutSeconds(double requested) {
    if (requested > 0.0 && std::isfinite(requested))
        return requested;
    const double setting = Settings::GetFloat("net.timeoutSeconds", kDefaultTimeoutSeconds);
    if (setting > 0.0 && std::isfinite(setting))
        return setting;
    Log::Warning("WebRequest: the setting 'net.timeoutSeconds' must be a positive number of seconds; using " +
                 std::to_string(static_cast<int>(kDefaultTimeoutSeconds)));
    return kDefaultTimeoutSeconds;
}

} // namespace

WebRequest::WebRequest(WebRequestOptions options) : _options(std::move(options)) {}

// Deliver and Cancel both reset _transfer, so it is still set here only when the request dies
// without having gone through either.
WebRequest::~WebRequest() {
    if (_transfer)
        detail::CurlWorker::Shared().Cancel(_transfer);
}

std::shared_ptr<WebRequest> WebRequest::Create(WebRequestOptions options) {
    // The constructor is private, so std::make_shared cannot reach it. The shared_ptr is also what
    // makes shared_from_this work in Send.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(options)));
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    WebRequestOptions o;
    o.url = std::move(url);
    return Create(std::move(o));
}

namespace {
WebRequestOptions WithBody(std::string method, std::string url, std::string body, std::string contentType) {
    WebRequestOptions o;
    o.method = std::move(method);
    o.url = std::move(url);
    o.body = std::move(body);
    o.contentType = std::move(contentType);
    return o;
}
} // namespace

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string body, std::string contentType) {
    return Create(WithBody("PUT", std::move(url), std::move(body), std::move(contentType)));
}

std::shared_ptr<WebRequest> WebRequest::Patch(std::string url, std::string body, std::string contentType) {
    return Create(WithBody("PATCH", std::move(url), std::move(body), std::move(contentType)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    return Create(WithBody("POST", std::move(url), std::move(body), std::move(contentType)));
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    // The transfer took its copy of the headers in Send, so a later change would never reach it.
    if (_sent) {
        Log::Warning("WebRequest " + ForMessages(_options.url) + ": header '" + name +
                     "' set after Send is ignored");
        return;
    }
    _options.headers.emplace_back(std::move(name), std::move(value));
}

void WebRequest::SetTimeout(double seconds) {
    if (!_sent)
        _options.timeoutSeconds = seconds;
}

void WebRequest::Send(const Object* owner, Callback onComplete) {
    if (_sent) {
        Log::Warning("WebRequest " + ForMessages(_options.url) + ": sent twice; the second Send is ignored");
        return;
    }
    if (_aborted) {
        Log::Warning("WebRequest " + ForMessages(_options.url) + ": aborted before it was sent; not sent");
        return;
    }
    _sent = true;
    // Holds the owner's life token rather than the owner, so OwnerGone can be asked after the
    // owner has been destroyed.
    if (owner != nullptr)
        _owner = owner->lifeToken();
    _onComplete = std::move(onComplete);
    InFlight().push_back(shared_from_this());

    auto transfer = std::make_shared<detail::HttpTransfer>();
    _transfer = transfer;
    // A weak reference lets a late completion find nothing when the request has already been
    // cancelled and released. It is locked inside the posted task, not on the thread that finishes
    // the transfer.
    std::weak_ptr<WebRequest> self = weak_from_this();
    auto post = [self] {
        MainThread::Post([self] {
            if (auto request = self.lock())
                request->Deliver();
        });
    };

    // A refused request never reaches the worker, but its failure is posted like any completion,
    // so the callback never runs inside Send.
    if (std::string problem = CheckRequest(_options); !problem.empty()) {
        transfer->networkError = true;
        transfer->errorText = "Bad request: " + problem;
        post();
        return;
    }
    transfer->method = _options.method;
    transfer->url = _options.url;
    transfer->hasBody = _options.method == "PUT" || _options.method == "PATCH" || _options.method == "POST";
    if (transfer->hasBody)
        transfer->body = _options.body;
    transfer->headers = _options.headers;
    if (!_options.contentType.empty())
        transfer->headers.emplace_back("Content-Type", _options.contentType);
    // Capped at an hour, then rounded up so that a tiny positive timeout does not become 0: 0.0004
    // s gives 1 ms, 2.5 s gives 2500 ms and 9000 s gives 3600000 ms.
    transfer->timeoutMs =
        static_cast<long>(std::ceil(std::min(TimeoutSeconds(_options.timeoutSeconds), 3600.0) * 1000.0));
    transfer->maxResponseBytes = _options.maxResponseBytes;
    transfer->onFinished = post;
    detail::CurlWorker::Shared().Submit(std::move(transfer));
}

bool WebRequest::OwnerGone() const { return _owner && !_owner->alive; }

void WebRequest::Deliver() {
    // Cancel may have run between the posting of the task and now.
    if (_done)
        return;
    // Leaving the in-flight list may drop the last other reference; this one keeps the object
    // alive through the callback.
    const std::shared_ptr<WebRequest> keep = shared_from_this();
    if (OwnerGone()) {
        Cancel("its owner was destroyed");
        return;
    }
    RemoveFromInFlight(this);
    detail::HttpTransfer& t = *_transfer;
    _status = t.status;
    _responseHeaders = std::move(t.responseHeaders);
    _body = std::move(t.responseBody);
    _networkError = t.networkError;
    // A transfer failure takes precedence over the status. A 503 without a reason phrase gives
    // "HTTP 503", and statuses below 400 leave the error empty.
    if (_networkError)
        _error = t.errorText;
    else if (_status >= 400)
        _error = "HTTP " + std::to_string(_status) + (t.reason.empty() ? "" : " " + t.reason);
    _transfer.reset();
    // Set before the callback so that it sees a finished request, and an Abort from inside it
    // changes nothing.
    _done = true;
    if (!_onComplete)
        return;
    // Moved to a local so that its captures are released when Deliver returns, even if they hold
    // this very request.
    Callback callback = std::move(_onComplete);
    // An exception is logged here instead of escaping into the code that runs the posted tasks.
    try {
        callback(*this);
    } catch (const std::exception& e) {
        Log::Error("WebRequest " + ForMessages(_options.url) +
                   ": the completion callback threw: " + e.what());
    } catch (...) {
        Log::Error("WebRequest " + ForMessages(_options.url) + ": the completion callback threw");
    }
}

void WebRequest::Cancel(std::string reason) {
    if (_done)
        return;
    // An unsent request is not in the list and needs no extra reference; a sent one could be
    // destroyed by the removal below.
    const std::shared_ptr<WebRequest> keep = _sent ? shared_from_this() : nullptr;
    _aborted = true;
    _done = true;
    _networkError = true;
    _error = reason.empty() ? "Request aborted" : "Request aborted (" + reason + ")";
    // Dropping the callback also releases whatever it captured.
    _onComplete = nullptr;
    if (_transfer)
        detail::CurlWorker::Shared().Cancel(_transfer);
    _transfer.reset();
    RemoveFromInFlight(this);
}

void WebRequest::Abort() { Cancel({}); }

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    // With repeated headers the first match wins.
    for (const auto& [key, value] : _responseHeaders)
        if (EqualsNoCase(key, name))
            return value;
    return {};
}

std::size_t WebRequest::inFlightCount() { return InFlight().size(); }

std::size_t WebRequest::inFlightCount(std::string_view method, std::string_view pathEnd) {
    std::size_t count = 0;
    for (const auto& request : InFlight()) {
        const std::string_view url = request->url();
        const std::string_view path = url.substr(0, url.find('?'));
        // The size test must come before the subtraction, which would wrap around for an ending
        // longer than the path.
        if (request->method() == method && path.size() >= pathEnd.size() &&
            path.substr(path.size() - pathEnd.size()) == pathEnd)
            ++count;
    }
    return count;
}

void WebRequest::AbortOrphans() {
    auto& list = InFlight();
    // Walks backwards because Cancel erases the entry. The bound is tested again since releasing a
    // callback's captures can remove further requests.
    for (std::size_t i = list.size(); i-- > 0;)
        if (i < list.size() && list[i]->OwnerGone())
            list[i]->Cancel("its owner was destroyed");
}

void WebRequest::AbortAll() {
    // Swapping the list out first lets each Cancel edit the now empty shared list without
    // disturbing this loop.
    std::vector<std::shared_ptr<WebRequest>> all;
    all.swap(InFlight());
    for (auto& request : all)
        request->Cancel({});
}

} // namespace engine
