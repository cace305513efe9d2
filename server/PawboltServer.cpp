/*
 * Assembles the server's services around one storage and one HTTP server and runs them on a thread
 * of their own. Start builds everything in a local Parts, registers the routes, binds the port,
 * and only then publishes the parts and starts the thread. Requests are then handled by the HTTP
 * library's worker threads, which is why seeding takes the storage lock. Stop reverses this: it
 * ends the loop, joins the thread and then frees the parts.
 */
#include "server/PawboltServer.h"

#include "server/auth/Accounts.h"
#include "server/catalogue/GamesCatalogue.h"
#include "server/core/Storage.h"
#include "server/core/TokenSigner.h"
#include "server/database/DatabaseService.h"
#include "server/database/DemoPlayers.h"
#include "server/remote_config/RemoteConfigTemplate.h"
#include "server/rules/DatabaseRules.h"

#include <atomic>
#include <chrono>
#include <httplib.h>
#include <iostream>

namespace server {

// Members are destroyed in reverse order, so the order here matters: the HTTP server goes before
// the services its handlers call, and accounts and database go before the storage, tokens and
// rules they were given by reference.
struct PawboltServer::Parts {
    std::unique_ptr<Storage> storage;
    std::unique_ptr<TokenSigner> tokens;
    std::unique_ptr<DatabaseRules> rules;
    std::unique_ptr<Accounts> accounts;
    std::unique_ptr<DatabaseService> database;
    std::unique_ptr<RemoteConfigTemplate> remoteConfig;
    std::unique_ptr<GamesCatalogue> catalogue;
    httplib::Server http;
    // Atomic because the serving thread clears it while Start polls it.
    std::atomic<bool> listening{false};
};

PawboltServer::PawboltServer(ServerOptions options) : _options(std::move(options)) {
    // Filling in the defaults here means the rest of the code can call clock and log without
    // testing them.
    if (!_options.clock) {
        _options.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    }
    if (!_options.log)
        _options.log = [](const std::string& line) { std::cerr << line << std::endl; };
}

// Destroying a std::thread that is still joinable ends the program, so the destructor must stop
// and join first.
PawboltServer::~PawboltServer() { Stop(); }

bool PawboltServer::Start(std::string& error) {
    if (_parts) {
        error = "the server is already running";
        return false;
    }
    // Kept local until the port is bound: each early return frees what was built and leaves _parts
    // null, so Start can be called again.
    auto parts = std::make_unique<Parts>();
    try {
        // Exceptions thrown in this block, these two checks included, end up as the text in error
        // and a false return.
        if (_options.dataDir.empty())
            throw std::runtime_error("no data folder given");
        std::filesystem::create_directories(_options.dataDir);
        parts->storage = std::make_unique<Storage>(_options.dataDir / "pawbolt.db");
        parts->tokens = std::make_unique<TokenSigner>(_options.dataDir / "token-secret", _options.projectId);
        if (_options.rulesFile.empty())
            throw std::runtime_error("no rules file given");
        parts->rules = DatabaseRules::Load(_options.rulesFile);
        parts->remoteConfig = std::make_unique<RemoteConfigTemplate>(_options.remoteConfigFile,
                                                                     _options.projectId, _options.log);
        parts->catalogue = std::make_unique<GamesCatalogue>(_options.catalogueFile, _options.log);
        // Built after storage and tokens, and before the database service, which takes the
        // accounts by reference.
        parts->accounts =
            std::make_unique<Accounts>(*parts->storage, *parts->tokens,
                                       Accounts::Options{_options.passwordLimits, _options.signUpsPerMinute,
                                                         _options.legacyLoginErrors, _options.clock});
        parts->database = std::make_unique<DatabaseService>(
            *parts->storage, *parts->rules, *parts->accounts,
            DatabaseService::Options{_options.maxDepth, _options.clock, _options.countQueries});
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }

    auto& http = parts->http;
    // At least one worker: a setting of 0 or less would leave nobody to answer requests.
    const int threads = std::max(1, _options.threads);
    // The library takes ownership of the returned pool and deletes it when listening ends.
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    http.set_payload_max_length(_options.maxBodyBytes);
    http.set_keep_alive_timeout(std::max(1, _options.keepAliveSeconds));
    // Small answers on a kept-alive connection would otherwise wait for the client's delayed
    // acknowledgement (about 40 ms a request) before they are sent.
    http.set_tcp_nodelay(true);
    parts->accounts->Register(http);
    parts->database->Register(http);
    parts->remoteConfig->Register(http);
    parts->catalogue->Register(http);
    // Every refusal says why, also those that cpp-httplib makes before a handler runs.
    const size_t maxBody = _options.maxBodyBytes;
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [maxBody](const httplib::Request& request, httplib::Response& response) {
            // A body means that a handler has already explained the refusal, so its answer is left
            // as it is. Only empty error answers get one of the messages below.
            if (!response.body.empty())
                return httplib::Server::HandlerResponse::Unhandled;
            std::string message;
            switch (response.status) {
            case 413:
                message = "The request body is larger than " + std::to_string(maxBody) + " bytes";
                break;
            case 404:
                message = "No such service: " + request.method + " " + request.path;
                break;
            case 400:
                message = "The request could not be read";
                break;
            default:
                message = "The request was refused (HTTP " + std::to_string(response.status) + ")";
                break;
            }
            HttpJson::DatabaseError(response, response.status, message);
            return httplib::Server::HandlerResponse::Handled;
        }));
    // Catches what a handler throws. Anything not derived from std::exception is logged as
    // "unknown error", and the client gets a 500 without the exception's text.
    http.set_exception_handler([log = _options.log](const httplib::Request& request,
                                                    httplib::Response& response,
                                                    std::exception_ptr exception) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        log("[pawbolt-server] " + request.method + " " + request.path + " failed: " + what);
        HttpJson::DatabaseError(response, 500, "The server failed on this request; nothing was changed");
    });
    if (_options.logRequests) {
        // Logged once the answer is final and before it is sent, so that a client holding its
        // answer finds the request in the log (the logger hook runs only after the sending).
        http.set_post_routing_handler(
            [log = _options.log](const httplib::Request& request, httplib::Response& response) {
                log("[pawbolt-server] " + request.method + " " + request.path + " " +
                    std::to_string(response.status));
            });
    }

    // The library's default asks for SO_REUSEPORT, with which a second server on a port already
    // served binds too and the kernel splits the clients between two databases (and two token
    // secrets). SO_REUSEADDR alone still allows a restart while old connections linger.
    http.set_socket_options([](auto sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<void*>(&yes), sizeof(yes));
    });
    int port = _options.port;
    if (port == 0) {
        port = http.bind_to_any_port(_options.bind);
        // The library reports a failed bind as a negative number.
        if (port <= 0) {
            error = "cannot listen on " + _options.bind + " (no free port)";
            return false;
        }
    } else if (!http.bind_to_port(_options.bind, port)) {
        error = "cannot listen on " + _options.bind + ":" + std::to_string(port) +
                " (in use, or not an address here)";
        return false;
    }
    // Set only after a successful bind, so Port() stays 0 when Start fails.
    _port = port;
    _parts = std::move(parts);
    // Set before the thread starts. If the thread set it instead, the wait below could see false
    // and return before the loop is running.
    _parts->listening = true;
    // The thread reaches the server through _parts, so _parts must be filled before this line and
    // must not be reset until the thread is joined.
    _thread = std::thread([this] {
        _parts->http.listen_after_bind();
        _parts->listening = false;
    });
    // The socket already queues connections; wait for the loop so that Stop can always end it.
    while (_parts->listening && !_parts->http.is_running())
        std::this_thread::yield();
    return true;
}

void PawboltServer::Stop() {
    if (!_parts)
        return;
    // The order is fixed: stop makes listen_after_bind return, join waits for the thread's last
    // use of _parts, and only then may the parts be freed.
    _parts->http.stop();
    if (_thread.joinable())
        _thread.join();
    _parts.reset();
    _port = 0;
}

bool PawboltServer::SeedDemoPlayers(int count, std::string& report, std::string& error) {
    if (!_parts) {
        error = "the server is not running";
        return false;
    }
    try {
        // Held for the whole seeding, so requests that need the storage wait until it is done.
        std::lock_guard lock(_parts->storage->Lock());
        DatabaseTree tree(*_parts->storage, *_parts->rules);
        report = DemoPlayers::Describe(DemoPlayers::Seed(*_parts->storage, tree, count, _options.clock()));
        return true;
    } catch (const std::exception& e) {
        error = std::string("the demo players could not be written: ") + e.what();
        return false;
    }
}

} // namespace server
