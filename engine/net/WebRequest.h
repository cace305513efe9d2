#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Object;
namespace detail {
struct HttpTransfer;
struct LifeToken;
} // namespace detail

/// What to send. Defaults: a GET with no body, no extra headers, the timeout from the setting
/// "net.timeoutSeconds" (10 s when unset) and at most 64 MiB of response body.
struct WebRequestOptions {
    /// GET, HEAD, PUT, PATCH, POST or DELETE.
    std::string method = "GET";
    /// An http:// or https:// address.
    std::string url;
    /// Bytes sent with PUT, PATCH and POST.
    std::string body;
    /// The body's Content-Type ("application/json"); empty sends none.
    std::string contentType;
    /// Extra request headers, in order.
    std::vector<std::pair<std::string, std::string>> headers;
    /// Seconds the whole exchange may take; 0 or less takes the setting.
    double timeoutSeconds = 0.0;
    /// A longer response body fails as a network error.
    std::size_t maxResponseBytes = 64u * 1024u * 1024u;
};

/// One HTTP exchange over libcurl. The transfer runs on a background thread; completion is
/// delivered on the main thread when the frame loop drains its tasks (step 5 of the frame): only
/// then do isDone and the response turn up, and the callback runs. HTTPS certificates and host
/// names are always verified.
///
/// Create with Get/Put/Patch/Post/Create, then Send. The engine keeps a sent request alive until
/// it completes, so the returned pointer may be dropped; keep it to poll isDone. A request whose
/// owner (a scene object or component) is destroyed before completion is cancelled and calls
/// nobody; so is one that is aborted. Main thread only.
class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    using Callback = std::function<void(WebRequest&)>;

    static std::shared_ptr<WebRequest> Create(WebRequestOptions options);
    static std::shared_ptr<WebRequest> Get(std::string url);
    static std::shared_ptr<WebRequest> Put(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<WebRequest> Patch(std::string url, std::string body, std::string contentType);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body, std::string contentType);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    /// Adds a request header; before Send only.
    void SetRequestHeader(std::string name, std::string value);
    /// Seconds for the whole exchange; before Send only.
    void SetTimeout(double seconds);

    /// Starts the transfer. onComplete (optional) runs on the main thread once the request is done,
    /// whatever the outcome, unless it was aborted or `owner` was destroyed first. A bad request
    /// (an address that is not http or https, a header with a line break, an unknown method) is
    /// delivered the same way, as a network error naming the problem. Sending twice is ignored
    /// with a warning.
    void Send(const Object* owner = nullptr, Callback onComplete = {});
    /// Cancels the transfer: isDone and isNetworkError turn true with the error "Request aborted",
    /// and the callback is not called. Nothing after completion.
    void Abort();

    bool isSent() const { return _sent; }
    /// Delivered (or aborted). The fields below are final from then on.
    bool isDone() const { return _done; }
    /// Done with an HTTP status of 400 or more.
    bool isHttpError() const { return _done && !_networkError && _status >= 400; }
    /// Done without an HTTP answer: refused, unreachable, DNS, timeout, TLS, aborted, bad request.
    bool isNetworkError() const { return _done && _networkError; }
    bool isAborted() const { return _aborted; }
    /// Empty on success; "HTTP 404 Not Found" for HTTP errors; otherwise what failed and why.
    const std::string& error() const { return _error; }
    /// The HTTP status, 0 without an answer.
    long responseCode() const { return _status; }

    /// The response body as text (the bytes as received).
    const std::string& text() const { return _body; }
    /// The response body as bytes.
    std::span<const std::uint8_t> data() const {
        return {reinterpret_cast<const std::uint8_t*>(_body.data()), _body.size()};
    }
    /// A response header by name (any case); empty when absent.
    std::string GetResponseHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const {
        return _responseHeaders;
    }

    const std::string& url() const { return _options.url; }
    const std::string& method() const { return _options.method; }

    /// Requests sent and not yet delivered or cancelled.
    static std::size_t inFlightCount();
    /// Requests in flight with this method whose address, up to its query, ends with `pathEnd`.
    static std::size_t inFlightCount(std::string_view method, std::string_view pathEnd);
    /// Cancels every request whose owner has been destroyed (NetModule calls it each frame).
    static void AbortOrphans();
    /// Cancels every request in flight (shutdown).
    static void AbortAll();

private:
    explicit WebRequest(WebRequestOptions options);
    /// Main thread, from the posted completion.
    void Deliver();
    /// Marks the request done and aborted, without calling anybody.
    void Cancel(std::string reason);
    bool OwnerGone() const;

    WebRequestOptions _options;
    std::shared_ptr<detail::HttpTransfer> _transfer;
    std::shared_ptr<detail::LifeToken> _owner;
    Callback _onComplete;
    bool _sent = false;
    bool _done = false;
    bool _aborted = false;
    bool _networkError = false;
    long _status = 0;
    std::string _error;
    std::string _body;
    std::vector<std::pair<std::string, std::string>> _responseHeaders;
};

} // namespace engine
