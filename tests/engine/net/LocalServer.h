#pragma once

#include "engine/core/Application.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <httplib.h>
#include <memory>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace net_test {

/// An HTTP server on 127.0.0.1 at a free port, serving on its own thread for the life of the
/// object. Handlers that wait should watch `stopping`, which turns true as the server goes away.
class LocalServer {
public:
    using Routes = std::function<void(httplib::Server&, std::atomic<bool>& stopping)>;

    explicit LocalServer(const Routes& routes, std::unique_ptr<httplib::Server> server = nullptr)
        : _server(server ? std::move(server) : std::make_unique<httplib::Server>()) {
        routes(*_server, _stopping);
        _port = _server->bind_to_any_port("127.0.0.1"); // listening from here on
        _thread = std::thread([this] { _server->listen_after_bind(); });
    }
    ~LocalServer() {
        _stopping = true;
        _server->stop();
        _thread.join();
    }
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return _port; }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(_port) + path;
    }

private:
    std::unique_ptr<httplib::Server> _server;
    std::atomic<bool> _stopping{false};
    int _port = 0;
    std::thread _thread;
};

/// An HTTPS server whose certificate is self-signed, made on the fly: no client should trust it.
inline std::unique_ptr<httplib::Server> SelfSignedHttpsServer() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
    auto server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    EVP_PKEY_free(key);
    return server;
}

/// A port on 127.0.0.1 where nothing listens (bound a moment ago and released).
inline int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd); // never listened: a connection is refused
    return ntohs(address.sin_port);
}

/// Runs frames until done() holds or the real-time timeout passes; returns done().
inline bool RunFramesUntil(const std::function<bool()>& done,
                           std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine::Application::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

/// Waits (real time, no frames) until done() holds or the timeout passes; returns done().
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

} // namespace net_test
