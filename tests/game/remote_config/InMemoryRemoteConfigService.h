#pragma once

#include "engine/io/Json.h"
#include "engine/tasks/MainThread.h"
#include "game/remote_config/RemoteConfigService.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace testing_support {

/// A remote configuration service held in memory, behaving as the providers expect of the real
/// one: defaults, values on the "server" that a successful fetch brings down, activation that
/// makes them the answered values, and fetches that the test ends one by one. A fetch's callback
/// is posted to the main thread, so it runs in the next frame.
class InMemoryRemoteConfigService final : public Services::RemoteConfigs::RemoteConfigService {
public:
    bool reachable = true;
    /// When set, SetDefaults is ignored (a service that kept no keys).
    bool dropDefaults = false;
    /// What the server holds: key -> value, as the text the service would give (JSON strings).
    engine::Json serverValues = engine::Json::object();
    /// The activated remote values.
    engine::Json active = engine::Json::object();
    engine::Json defaults = engine::Json::object();
    int fetchCount = 0;
    std::int64_t lastCacheAge = -1;

    void SetDefaults(const engine::Json& values) override {
        if (!dropDefaults)
            defaults = values;
    }
    bool IsNetworkReachable() const override { return reachable; }
    void FetchAsync(std::int64_t cacheAgeSeconds, FetchCallback onDone) override {
        ++fetchCount;
        lastCacheAge = cacheAgeSeconds;
        _pending.push_back(std::move(onDone));
    }
    bool Activate() override {
        if (_fetched.is_null())
            return false;
        for (auto it = _fetched.begin(); it != _fetched.end(); ++it)
            active[it.key()] = it.value();
        _fetched = nullptr;
        return true;
    }
    std::vector<std::string> Keys() const override {
        std::vector<std::string> keys;
        for (auto it = defaults.begin(); it != defaults.end(); ++it)
            keys.push_back(it.key());
        for (auto it = active.begin(); it != active.end(); ++it)
            if (!defaults.contains(it.key()))
                keys.push_back(it.key());
        return keys;
    }
    std::string GetValueText(const std::string& key) const override {
        if (auto it = active.find(key); it != active.end())
            return ValueText(*it);
        if (auto it = defaults.find(key); it != defaults.end())
            return ValueText(*it);
        return std::string();
    }

    std::size_t pendingFetches() const { return _pending.size(); }

    /// Ends the oldest pending fetch. A completed, successful one brings serverValues down (to be
    /// activated). The callback runs on the main thread at its next drain.
    void CompleteFetch(FetchOutcome outcome) {
        if (_pending.empty())
            return;
        FetchCallback onDone = std::move(_pending.front());
        _pending.pop_front();
        if (outcome.task == FetchTask::Completed && outcome.status == LastFetchStatus::Success)
            _fetched = serverValues;
        engine::MainThread::Post([onDone = std::move(onDone), outcome] { onDone(outcome); });
    }

private:
    std::deque<FetchCallback> _pending;
    engine::Json _fetched;
};

} // namespace testing_support
