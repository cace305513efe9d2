#pragma once

#include "engine/core/Result.h"

#include <filesystem>
#include <memory>
#include <string>

namespace server {
class PawboltServer;
}

namespace ZorvGames::PlayerSystem::Firebase {

/// Where the embedded cloud keeps and reads its files.
struct EmbeddedCloudOptions {
    /// Its database and token secret: <player data folder>/cloud by default.
    std::filesystem::path dataDir;
    /// The database rules: the game's assets/cloud/database.rules.json by default.
    std::filesystem::path rulesFile;
    /// The Remote Config template: the game's assets/cloud/remote-config.json by default.
    std::filesystem::path remoteConfigFile;
    /// The maker's game catalogue (icons in the catalogue/ folder beside it): the game's
    /// assets/cloud/catalogue.json by default; a missing file serves none.
    std::filesystem::path catalogueFile;
    /// Request workers. A single player's client keeps a few connections open at most; each
    /// held-open connection occupies one worker, so a few spare ones keep a request from waiting.
    int threads = 4;
    /// Tests lower the password hashing cost; the game keeps the server's default.
    bool minimalPasswordHashing = false;
};

/// pawbolt-server started inside the game on 127.0.0.1 with a free port, so a machine with no
/// cloud configured still has accounts, saves, a leaderboard and Remote Config: the same server
/// code as the standalone program, through this one adapter. Its log lines go to the engine's log
/// as warnings (the server logs only problems). Start and Stop on the main thread.
class EmbeddedCloud {
public:
    /// The player's data folder and the game's assets folder, as engine::Paths finds them now.
    static EmbeddedCloudOptions DefaultOptions();

    explicit EmbeddedCloud(EmbeddedCloudOptions options);
    ~EmbeddedCloud();
    EmbeddedCloud(const EmbeddedCloud&) = delete;
    EmbeddedCloud& operator=(const EmbeddedCloud&) = delete;

    /// Makes the data folder, reads the rules and the template, binds 127.0.0.1 on a free port and
    /// serves on threads of its own. A failure names the folder, file or address and why; nothing
    /// is left running then.
    [[nodiscard]] engine::Status Start();
    /// "http://127.0.0.1:<port>", the base of every service; empty when not running.
    [[nodiscard]] std::string Host() const;
    [[nodiscard]] int Port() const;
    [[nodiscard]] bool isRunning() const { return _server != nullptr; }
    const EmbeddedCloudOptions& options() const { return _options; }
    /// Stops serving and waits for its threads; the data stays. Safe to call twice.
    void Stop();

private:
    EmbeddedCloudOptions _options;
    std::unique_ptr<server::PawboltServer> _server;
};

} // namespace ZorvGames::PlayerSystem::Firebase
