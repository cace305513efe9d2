/*
 * Wraps the server for use inside the game: checks its files, turns EmbeddedCloudOptions into the
 * server's own options and owns the running instance. Start fills _server only after the server is
 * up, so a non-null _server means running, and Host, Port and Stop all rely on that. The port is
 * known only after Start, so Host has to be asked then.
 */
#include "game/cloud/EmbeddedCloud.h"

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "server/PawboltServer.h"

#include <system_error>

namespace ZorvGames::PlayerSystem::Firebase {

EmbeddedCloudOptions EmbeddedCloud::DefaultOptions() {
    EmbeddedCloudOptions options;
    options.dataDir = engine::Paths::DataDir() / "cloud";
    options.rulesFile = engine::Paths::Asset("cloud/database.rules.json");
    options.remoteConfigFile = engine::Paths::Asset("cloud/remote-config.json");
    options.catalogueFile = engine::Paths::Asset("cloud/catalogue.json");
    return options;
}

EmbeddedCloud::EmbeddedCloud(EmbeddedCloudOptions options) : _options(std::move(options)) {}

// Defined here, where PawboltServer is a complete type; the unique_ptr could not delete it from
// the header, which only declares the class.
EmbeddedCloud::~EmbeddedCloud() { Stop(); }

engine::Status EmbeddedCloud::Start() {
    // A second Start would replace a server whose address is already in use by clients, so it is
    // refused until Stop has run.
    if (_server)
        return engine::Status::Fail("the embedded cloud is already running");
    // The server's own messages for these would be a bare file-system error; say what the folder
    // and the files are for.
    std::error_code ec;
    // A folder that already exists is no error. The second test catches a path that is taken by
    // something other than a folder.
    std::filesystem::create_directories(_options.dataDir, ec);
    if (ec || !std::filesystem::is_directory(_options.dataDir, ec))
        return engine::Status::Fail("its data folder " + _options.dataDir.string() + " cannot be made: " +
                                    (ec ? ec.message() : "a file of that name is in the way"));
    // Without the rules the start fails, while a missing template or catalogue below only brings a
    // warning.
    if (!std::filesystem::is_regular_file(_options.rulesFile, ec))
        return engine::Status::Fail("its database rules " + _options.rulesFile.string() +
                                    " are missing (they ship in the game's data folder, under cloud/)");
    if (!std::filesystem::is_regular_file(_options.remoteConfigFile, ec))
        engine::Log::Warning("[Cloud] the Remote Config template " + _options.remoteConfigFile.string() +
                             " is missing; the embedded cloud serves none and the game keeps its defaults");

    // An empty path means that no catalogue is wanted and gives no warning; a path without a file
    // does. In both cases the server's option stays unset.
    const bool catalogue =
        !_options.catalogueFile.empty() && std::filesystem::is_regular_file(_options.catalogueFile, ec);
    if (!_options.catalogueFile.empty() && !catalogue)
        engine::Log::Warning("[Cloud] the game catalogue " + _options.catalogueFile.string() +
                             " is missing; the more-games screen stays empty");

    server::ServerOptions options;
    options.bind = "127.0.0.1";
    // Port 0 lets the system choose a free port, so two running games do not collide; Port()
    // reports the one chosen.
    options.port = 0;
    options.dataDir = _options.dataDir;
    options.rulesFile = _options.rulesFile;
    options.remoteConfigFile = _options.remoteConfigFile;
    if (catalogue)
        options.catalogueFile = _options.catalogueFile;
    options.threads = _options.threads;
    // The game's own client reconnects over loopback in microseconds, and a connection some other
    // program left open then holds up the game's shutdown for one second at most.
    options.keepAliveSeconds = 1;
    if (_options.minimalPasswordHashing)
        options.passwordLimits = server::PasswordHasher::Minimal();
    options.log = [](const std::string& line) { engine::Log::Warning("[Cloud] " + line); };
    // Kept in a local until it has started: on failure it is destroyed on return, _server stays
    // null and Start can be tried again.
    auto cloud = std::make_unique<server::PawboltServer>(std::move(options));
    std::string error;
    if (!cloud->Start(error))
        return engine::Status::Fail(error);
    _server = std::move(cloud);
    return engine::Status::Ok();
}

std::string EmbeddedCloud::Host() const {
    return _server ? "http://127.0.0.1:" + std::to_string(_server->Port()) : std::string();
}

int EmbeddedCloud::Port() const { return _server ? _server->Port() : 0; }

void EmbeddedCloud::Stop() {
    if (_server)
        _server->Stop();
    _server.reset();
}

} // namespace ZorvGames::PlayerSystem::Firebase
