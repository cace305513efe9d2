/*
 * Picks the game's cloud at start-up, publishes its address in the "cloud.host" setting and takes
 * down at the end what it put up. The command line options fill static fields first; Init then
 * reads them and settles on offline, embedded or remote. The first PollEvents may hold the main
 * thread until the embedded cloud has answered a reachability check. Shutdown removes the report
 * provider, stops the embedded server and gives back the offline flag if Init had set it.
 */
#include "game/cloud/CloudModule.h"

#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/io/Settings.h"
#include "engine/net/Network.h"
#include "game/cloud/DesktopSocialProvider.h"

#include <chrono>
#include <thread>

namespace ZorvGames::PlayerSystem::Firebase {

namespace {

const char* ModeName(CloudModule::Mode mode) {
    switch (mode) {
    case CloudModule::Mode::Embedded:
        return "embedded";
    case CloudModule::Mode::Remote:
        return "remote";
    case CloudModule::Mode::Offline:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return "offline";
}

} // namespace

std::string CloudModule::requestedHost;

CloudModule::CloudModule(EmbeddedCloudOptions embeddedOptions)
    : _embeddedOptions(std::move(embeddedOptions)) {}

CloudModule::~CloudModule() { Shutdown(); }

// Judges only the form of the address; nothing is contacted. The scheme must be in lower case, and
// an empty result means the value is accepted.
std::optional<std::string> CloudModule::CheckHostOption(std::string_view value) {
    if (value == engine::Network::EMBEDDED_HOST)
        return std::nullopt;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (value.substr(0, scheme.size()) != scheme)
            continue;
        const std::string_view rest = value.substr(scheme.size());
        const std::string_view authority = rest.substr(0, rest.find('/'));
        if (authority.empty() || authority.front() == ':')
            return "needs a host after " + std::string(scheme) + ", not '" + std::string(value) + "'";
        // Goes over the whole value, path included. The cast keeps bytes above 0x7f from counting
        // as negative and so as control characters.
        for (char c : value)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
                return "needs an address without spaces or control characters, not '" + std::string(value) +
                       "'";
        return std::nullopt;
    }
    return "needs an http:// or https:// address (or \"embedded\"), not '" + std::string(value) + "'";
}

// Returns Ok on every path: a cloud that cannot start costs the player the online features, not
// the game. The fields are reset first, so an earlier run's host or error does not show through.
engine::Status CloudModule::Init(const engine::AppOptions&) {
    _mode = Mode::Offline;
    _host.clear();
    _error.clear();
    _awaitFirstCheck = false;
    // The command line wins over the setting for this run.
    const std::string wanted =
        requestedHost.empty() ? engine::Settings::GetString("cloud.host") : requestedHost;

    // Tested before the wanted host, so the offline flag also overrules an address given with
    // --cloud.
    if (engine::Network::isOffline()) {
        engine::Log::Info("[Cloud] offline: no cloud is used or started");
    } else if (wanted == engine::Network::EMBEDDED_HOST) {
        _embedded =
            std::make_unique<EmbeddedCloud>(_embeddedOptions.value_or(EmbeddedCloud::DefaultOptions()));
        const auto started = std::chrono::steady_clock::now();
        if (engine::Status st = _embedded->Start(); !st.ok()) {
            _embedded.reset();
            _error = st.error();
            engine::Log::Error("[Cloud] the embedded cloud could not start: " + _error + "; playing offline");
            // Offline in full: the reachability check does not run and reads false, and so the
            // ads and the cloud clients take their offline paths.
            engine::Network::SetOffline(true);
            // Remembers that the flag was raised here, so Shutdown lowers it only in that case and
            // leaves an offline mode chosen by the player alone.
            _wentOffline = true;
        } else {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            _mode = Mode::Embedded;
            _host = _embedded->Host();
            _awaitFirstCheck = true;
            engine::Log::Info("[Cloud] the embedded cloud is up on " + _host + " (data in " +
                              _embedded->options().dataDir.string() + "; started in " +
                              std::to_string(static_cast<int>(ms + 0.5)) + " ms)");
        }
    } else if (!wanted.empty()) {
        _mode = Mode::Remote;
        _host = wanted;
        engine::Log::Info("[Cloud] the cloud is " + _host);
    }
    // Every later reader of the setting (the reachability check, the cloud clients) sees the
    // host actually used; offline it names none.
    engine::Settings::Set("cloud.host", _host);

    // The provider captures this and reads the fields when a report is made, so it must be removed
    // before the module goes away.
    engine::Report::SetProvider("cloud", [this] {
        engine::Json report = {
            {"mode", ModeName(_mode)}, {"host", _host}, {"reachable", engine::Network::IsReachable()}};
        if (!_error.empty())
            report["error"] = _error;
        if (_embedded)
            report["dataDir"] = _embedded->options().dataDir.string();
        return report;
    });
    return engine::Status::Ok();
}

void CloudModule::PollEvents() {
    if (!_awaitFirstCheck)
        return;
    // Cleared before any waiting, so the wait happens once, whether or not an answer comes.
    _awaitFirstCheck = false;
    // Only when NetModule is checking this host: without it no answer comes.
    if (engine::Network::checkedHost() != _host)
        return;
    // The start-up sign-in and the ads read the connection once when they start; the embedded
    // cloud answers a connection at once, so waiting for that first answer costs a moment and
    // makes the first frame online.
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(FIRST_CHECK_WAIT_SECONDS);
    // Polls every 200 microseconds, on the steady clock so that a change of the system time cannot
    // stretch the wait. Any finished check ends it, even one that found no connection, since only
    // the count is looked at.
    while (engine::Network::checkCount() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (engine::Network::checkCount() == 0)
        engine::Log::Warning("[Cloud] the embedded cloud on " + _host +
                             " did not answer the first check within " +
                             std::to_string(static_cast<int>(FIRST_CHECK_WAIT_SECONDS)) +
                             " s; the game starts offline and goes online when it answers");
}

// Runs from the destructor too, so it must bear a second call: by then _embedded is null and
// _wentOffline is false. The provider goes first because it reads _embedded.
void CloudModule::Shutdown() {
    engine::Report::RemoveProvider("cloud");
    if (_embedded)
        _embedded->Stop();
    _embedded.reset();
    if (_wentOffline)
        engine::Network::SetOffline(false);
    _wentOffline = false;
    _awaitFirstCheck = false;
}

void RegisterCloudOptions() {
    engine::ExtraOption cloud;
    cloud.name = "--cloud";
    cloud.valueName = "URL";
    cloud.help =
        "the cloud to use: a pawbolt-server or hosted project at this http(s) address, or \"embedded\" "
        "(default: the setting cloud.host, shipped as \"embedded\": the game starts its own on 127.0.0.1)";
    // An apply function returns the reason for a refusal, or an empty text once the value is
    // stored. The value is only kept here; Init acts on it later.
    cloud.apply = [](std::string_view value) -> std::string {
        if (auto why = CloudModule::CheckHostOption(value))
            return *why;
        CloudModule::requestedHost = std::string(value);
        return {};
    };
    engine::CommandLine::AddOption(cloud);

    engine::ExtraOption playerId;
    playerId.name = "--player-id";
    playerId.valueName = "ID";
    playerId.help =
        "sign in to the cloud with this player id instead of this installation's own (play as a "
        "second device of that player; an installation keeps its own id in its preference store under "
        "desktopPlayerId)";
    playerId.apply = [](std::string_view value) -> std::string {
        if (auto why = CustomSocialProviders::DesktopSocialProvider::CheckIdOption(value))
            return *why;
        CustomSocialProviders::DesktopSocialProvider::requestedId = std::string(value);
        return {};
    };
    engine::CommandLine::AddOption(playerId);
}

} // namespace ZorvGames::PlayerSystem::Firebase
