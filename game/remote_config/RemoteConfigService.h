#pragma once

#include "engine/io/Json.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Services::RemoteConfigs {

/// The remote configuration client as the providers see it: defaults, a fetch with a cache age,
/// activation of the fetched values, and every known key's value as text. Main thread only.
class RemoteConfigService {
public:
    /// How the fetch call itself ended.
    enum class FetchTask { Completed, Faulted, Canceled };
    /// What the service says about the fetch that completed.
    enum class LastFetchStatus { Success, Pending, Failure };
    enum class FetchFailureReason { None, Throttled, Error };

    struct FetchOutcome {
        FetchTask task = FetchTask::Completed;
        /// The failure's text, for a faulted or cancelled fetch.
        std::string error;
        LastFetchStatus status = LastFetchStatus::Success;
        FetchFailureReason failureReason = FetchFailureReason::None;
    };
    using FetchCallback = std::function<void(const FetchOutcome&)>;

    virtual ~RemoteConfigService() = default;

    /// Replaces the default values: a JSON object of key -> value (a nested record is a nested
    /// object).
    virtual void SetDefaults(const engine::Json& defaults) = 0;
    /// Whether the service's server can be reached now.
    [[nodiscard]] virtual bool IsNetworkReachable() const = 0;
    /// Fetches the remote values unless the cached ones are younger than cacheAgeSeconds (0: always
    /// from the server). The callback runs once, later, on the main thread.
    virtual void FetchAsync(std::int64_t cacheAgeSeconds, FetchCallback onDone) = 0;
    /// Makes the fetched values the ones GetValueText answers. False when there was nothing new.
    virtual bool Activate() = 0;
    /// Every key the service knows: the defaults' and the activated remote ones.
    [[nodiscard]] virtual std::vector<std::string> Keys() const = 0;
    /// The activated remote value of a key, else its default, as text; empty for an unknown key.
    [[nodiscard]] virtual std::string GetValueText(const std::string& key) const = 0;

    /// The service the game uses: the one set with SetDefaultInstance, else an offline service
    /// that answers from its defaults.
    static std::shared_ptr<RemoteConfigService> DefaultInstance();
    /// Replaces the game's service (the cloud client, or tests); nullptr goes back to the offline
    /// one.
    static void SetDefaultInstance(std::shared_ptr<RemoteConfigService> service);

    /// The text a default value reads as: a JSON string as its text, anything else as compact
    /// JSON (numbers as their digits, objects and arrays as their JSON text).
    static std::string ValueText(const engine::Json& value);
};

} // namespace Services::RemoteConfigs
