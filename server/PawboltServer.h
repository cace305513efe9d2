#pragma once

#include "server/core/HttpJson.h"
#include "server/core/PasswordHasher.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace server {

/// How a server starts. The defaults are the standalone program's, minus the file paths.
struct ServerOptions {
    /// The address to listen on; loopback unless the operator asks otherwise.
    std::string bind = "127.0.0.1";
    /// 0 picks a free port (read it with Port() after Start).
    int port = 0;
    /// Holds pawbolt.db (SQLite, WAL) and token-secret; made when missing.
    std::filesystem::path dataDir;
    /// The database rules file (required: a server without rules would refuse everything).
    std::filesystem::path rulesFile;
    /// The Remote Config template; a missing file serves NO_TEMPLATE.
    std::filesystem::path remoteConfigFile;
    /// The game catalogue (its icons in the "catalogue" folder beside it); empty serves none. A
    /// file that is missing or cannot be used stops Start.
    std::filesystem::path catalogueFile;
    /// The project id written into tokens (`aud`) and ETags.
    std::string projectId = "pawbolt-local";
    PasswordHasher::Limits passwordLimits = PasswordHasher::Interactive();
    /// New accounts per client address per minute; 0 turns the limit off.
    int signUpsPerMinute = 30;
    bool legacyLoginErrors = false;
    /// Largest request body, in bytes; larger ones are refused with 413.
    size_t maxBodyBytes = 1024 * 1024;
    /// Keys from the root to the deepest value.
    int maxDepth = 32;
    /// Answer `count=true` on ordered queries (our one addition to the database protocol). Off,
    /// such a query is refused as a hosted database refuses what it does not know, which lets a
    /// client's fallback be tried.
    bool countQueries = true;
    /// Request worker threads.
    int threads = 8;
    /// Seconds an idle kept-alive connection is held open. Stop waits for a worker that holds one
    /// until this runs out, so an embedded server keeps it short.
    int keepAliveSeconds = 5;
    /// Milliseconds since 1970 (UTC); the system clock when empty. Tests move it.
    Clock clock;
    /// Where start-up, refusal and request lines go (never a password, token or key); stderr
    /// when empty.
    std::function<void(const std::string&)> log;
    /// Log one line per request: method, path (never the query, which holds the token), status.
    bool logRequests = false;
};

/// pawbolt-server in one object: accounts, the realtime database with its rules, and Remote Config
/// on one HTTP port. The standalone program and the game's embedded cloud start this same class:
/// Start on 127.0.0.1 with port 0, read Port(), Stop when done.
class PawboltServer {
public:
    explicit PawboltServer(ServerOptions options);
    ~PawboltServer();
    PawboltServer(const PawboltServer&) = delete;
    PawboltServer& operator=(const PawboltServer&) = delete;

    /// Opens the data, reads the rules and the template, binds and starts serving on a thread of
    /// its own. False with `error` naming the file, rule or address that stopped it.
    [[nodiscard]] bool Start(std::string& error);
    /// The bound port; 0 before Start.
    [[nodiscard]] int Port() const { return _port; }
    /// Stops serving and waits for the serving thread; the data stays on disk. Safe to call twice.
    void Stop();
    /// Adds `count` made-up players (accounts and leaderboard entries, see DemoPlayers) to the
    /// running server's data. Seeding again with the same count adds nothing. False with `error`
    /// when the server is not running or the database failed; `report` says what was done.
    [[nodiscard]] bool SeedDemoPlayers(int count, std::string& report, std::string& error);

private:
    struct Parts;
    ServerOptions _options;
    std::unique_ptr<Parts> _parts;
    std::thread _thread;
    int _port = 0;
};

} // namespace server
