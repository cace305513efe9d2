/*
 * Talks to the remote configuration service over HTTP and keeps three layers of values: defaults,
 * fetched and active. FetchAsync fills only the fetched layer; Activate copies it to the active
 * one, which Keys and GetValueText combine with the defaults. New values therefore stay invisible
 * until Activate is called after a successful fetch. The ETag of the last accepted answer goes out
 * with the next request.
 */
#include "game/remote_config/RestRemoteConfigService.h"

#include "engine/core/Log.h"
#include "engine/net/Network.h"
#include "engine/net/SystemInfo.h"
#include "engine/net/WebRequest.h"

namespace Services::RemoteConfigs {

RestRemoteConfigService::RestRemoteConfigService(Settings settings) : _settings(std::move(settings)) {}

RestRemoteConfigService::~RestRemoteConfigService() = default;

void RestRemoteConfigService::SetDefaults(const engine::Json& defaults) {
    _defaults = defaults.is_object() ? defaults : engine::Json::object();
}

bool RestRemoteConfigService::IsNetworkReachable() const { return engine::Network::IsReachable(); }

// The cache age is ignored: each call sends a request.
void RestRemoteConfigService::FetchAsync(std::int64_t, FetchCallback onDone) {
    const engine::Json body = {{"appInstanceId", engine::SystemInfo::deviceUniqueIdentifier()},
                               {"appId", "pawbolt"},
                               {"sdkVersion", "rest"}};
    auto request = engine::WebRequest::Post(_settings.base + "/v1/projects/" + _settings.projectId +
                                                "/namespaces/firebase:fetch?key=" + _settings.apiKey,
                                            engine::DumpJson(body), "application/json");
    if (!_etag.empty())
        request->SetRequestHeader("If-None-Match", _etag);
    // The request can outlive this object, so the callback tests the weak pointer before touching
    // any member; onDone is not called in that case.
    std::weak_ptr<bool> alive = _alive;
    request->Send(nullptr, [this, alive, onDone = std::move(onDone)](engine::WebRequest& done) {
        if (alive.expired())
            return;
        FetchOutcome outcome;
        // Parsed ahead of the status checks because the body of an HTTP error may carry a message
        // to append.
        const auto parsed = engine::ParseJson(done.text());
        // Tested before the general HTTP error, which would report it as faulted. The task stays
        // Completed with a Failure status, so FirebaseRemoteConfig logs a warning and calls
        // neither of its callbacks.
        if (done.responseCode() == 429) {
            outcome.status = LastFetchStatus::Failure;
            outcome.failureReason = FetchFailureReason::Throttled;
        } else if (done.isNetworkError() || done.isHttpError()) {
            outcome.task = FetchTask::Faulted;
            outcome.error = done.error();
            if (parsed && parsed->is_object() && parsed->contains("error") &&
                parsed.value()["error"].is_object())
                outcome.error += ": " + parsed.value()["error"].value("message", "");
        } else if (!parsed || !parsed->is_object() || !parsed->contains("state") ||
                   !parsed.value()["state"].is_string()) {
            outcome.task = FetchTask::Faulted;
            outcome.error = "the Remote Config answer is not a fetch result (no \"state\")";
        } else {
            const std::string state = parsed.value()["state"].get<std::string>();
            // Each of these states replaces the whole fetched set. Without entries it becomes
            // empty, and activating it lets the defaults show through again.
            if (state == "UPDATE" || state == "EMPTY_CONFIG" || state == "NO_TEMPLATE") {
                std::map<std::string, std::string> entries;
                const engine::Json& given =
                    parsed.value().contains("entries") ? parsed.value()["entries"] : engine::Json::object();
                for (auto it = given.begin(); given.is_object() && it != given.end(); ++it) {
                    if (it.value().is_string())
                        entries[it.key()] = it.value().get<std::string>();
                    else
                        engine::Log::Warning("[RemoteConfig] entry '" + it.key() +
                                             "' is not a text; ignored");
                }
                // Stored only once the answer has been read, so a failed fetch keeps the previous
                // values and ETag.
                _fetched = std::move(entries);
                _hasFetched = true;
                _etag = done.GetResponseHeader("ETag");
            } else if (state == "NO_CHANGE") {
                // With nothing fetched yet, the active set stands in, so Activate finds no
                // difference and returns false.
                if (!_hasFetched) {
                    _fetched = _active;
                    _hasFetched = true;
                }
            } else {
                outcome.task = FetchTask::Faulted;
                outcome.error = "the Remote Config answer has an unknown state \"" + state + "\"";
            }
        }
        if (outcome.task == FetchTask::Faulted)
            engine::Log::Warning("[RemoteConfig] fetch failed: " + outcome.error);
        if (onDone)
            onDone(outcome);
    });
}

bool RestRemoteConfigService::Activate() {
    // The fetched set survives activation, so a repeated call compares equal maps and returns
    // false.
    if (!_hasFetched || _fetched == _active)
        return false;
    _active = _fetched;
    return true;
}

std::vector<std::string> RestRemoteConfigService::Keys() const {
    std::vector<std::string> keys;
    for (auto it = _defaults.begin(); it != _defaults.end(); ++it)
        keys.push_back(it.key());
    // A key in both layers is listed once: defaults a, b and active b, c give a, b, c.
    for (const auto& [key, value] : _active)
        if (!_defaults.contains(key))
            keys.push_back(key);
    return keys;
}

std::string RestRemoteConfigService::GetValueText(const std::string& key) const {
    // An active entry wins over the default even when its text is empty.
    if (auto it = _active.find(key); it != _active.end())
        return it->second;
    auto it = _defaults.find(key);
    return it == _defaults.end() ? std::string() : ValueText(*it);
}

} // namespace Services::RemoteConfigs
