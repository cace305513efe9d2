#pragma once

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/io/JsonUtility.h"
#include "engine/tasks/MainThread.h"
#include "game/remote_config/IRemoteConfig.h"
#include "game/remote_config/RemoteConfigService.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Services::RemoteConfigs {

/// Fills a record of type T from the remote configuration service: the record's field names are
/// the remote keys, its current values the defaults handed to the service.
template <class T> class FirebaseRemoteConfig final : public IRemoteConfig<T> {
public:
    using typename IRemoteConfig<T>::CompleteCallback;
    using typename IRemoteConfig<T>::ErrorCallback;

    enum class Status : int { NON_INITIALIZED = 0, WORKING = 1, SUCCESS = 2, FAILURE = 3 };

    /// Uses the game's service unless another one is given.
    explicit FirebaseRemoteConfig(
        std::shared_ptr<RemoteConfigService> service = RemoteConfigService::DefaultInstance())
        : _service(std::move(service)) {}
    FirebaseRemoteConfig(const FirebaseRemoteConfig&) = delete;
    FirebaseRemoteConfig& operator=(const FirebaseRemoteConfig&) = delete;

    /// Hands the defaults to the service, then answers at once from what the service holds when
    /// the network is unreachable, or fetches (cache age 0) and answers when the fetch ends. A
    /// second request while one is pending replaces the callbacks.
    void GetRemotes(std::optional<T> defaultData, CompleteCallback onCompleteCallback,
                    ErrorCallback OnErrorCallback) override;

    /// Builds a new record from every key the service knows and makes it remoteData. A value
    /// whose text begins with '[' or '{' is read as JSON, any other as text (an integer field
    /// accepts its digits as text). A value that does not fit its field is logged and skipped;
    /// the other keys still apply.
    void ApplySettings();

    Status status() const { return _status; }
    /// The last record built from the service's values, or none yet.
    const std::optional<T>& remoteData() const { return _remoteData; }

private:
    void OnFetched(const RemoteConfigService::FetchOutcome& outcome);
    /// Calls the completion callback with remoteData (the error callback when there is none).
    void DeliverRecord();
    void ReportError(const std::string& message);
    void ClearCallbacks() {
        _onCompleteCallback = nullptr;
        _onErrorCallback = nullptr;
    }
    static void DisposeRecord(T& record) {
        if constexpr (requires { record.Dispose(); })
            record.Dispose();
    }

    std::shared_ptr<RemoteConfigService> _service;
    Status _status = Status::NON_INITIALIZED;
    std::optional<T> _remoteData;
    CompleteCallback _onCompleteCallback;
    ErrorCallback _onErrorCallback;
    // Lets a fetch that ends after this provider is gone find out and do nothing.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

template <class T>
void FirebaseRemoteConfig<T>::GetRemotes(std::optional<T> defaultData, CompleteCallback onCompleteCallback,
                                         ErrorCallback OnErrorCallback) {
    _onCompleteCallback = std::move(onCompleteCallback);
    _onErrorCallback = std::move(OnErrorCallback);
    _status = Status::WORKING;
    if (!defaultData)
        defaultData.emplace();
    if (!_service) {
        ReportError("[RemoteConfig] no remote configuration service");
        return;
    }
    _service->SetDefaults(engine::JsonUtility::ToJsonValue(*defaultData));

    if (!_service->IsNetworkReachable()) {
        ApplySettings();
        DeliverRecord();
        return;
    }

    std::weak_ptr<bool> alive = _alive;
    _service->FetchAsync(0, [this, alive](const RemoteConfigService::FetchOutcome& outcome) {
        auto handle = [this, alive, outcome] {
            if (!alive.expired())
                OnFetched(outcome);
        };
        // The service promises the main thread; a stray worker-thread answer is moved there.
        if (engine::MainThread::IsMainThread())
            handle();
        else
            engine::MainThread::Post(std::move(handle));
    });
}

template <class T> void FirebaseRemoteConfig<T>::OnFetched(const RemoteConfigService::FetchOutcome& outcome) {
    using Service = RemoteConfigService;
    switch (outcome.task) {
    case Service::FetchTask::Canceled:
        ReportError("Fetch Canceled! " + outcome.error);
        return;
    case Service::FetchTask::Faulted:
        ReportError("Fetch error! " + outcome.error);
        return;
    case Service::FetchTask::Completed:
        break;
    }
    switch (outcome.status) {
    case Service::LastFetchStatus::Success:
        _service->Activate();
        ApplySettings();
        DeliverRecord();
        return;
    case Service::LastFetchStatus::Pending:
        _status = Status::WORKING;
        break;
    case Service::LastFetchStatus::Failure:
        _status = Status::FAILURE;
        engine::Log::Warning(
            std::string("[RemoteConfig] the service refused the fetch (") +
            (outcome.failureReason == Service::FetchFailureReason::Throttled ? "throttled" : "failed") +
            "); the current values stay");
        break;
    }
    ClearCallbacks();
}

template <class T> void FirebaseRemoteConfig<T>::ApplySettings() {
    engine::Json values = engine::Json::object();
    for (const std::string& key : _service->Keys()) {
        std::string text = _service->GetValueText(key);
        if (!text.empty() && (text.front() == '[' || text.front() == '{')) {
            engine::Result<engine::Json> parsed = engine::ParseJson(text);
            if (!parsed.ok()) {
                engine::Log::Warning("[RemoteConfig] remote value of '" + key +
                                     "' ignored: " + parsed.error());
                continue;
            }
            values[key] = std::move(parsed).value();
        } else {
            values[key] = std::move(text);
        }
    }
    if (values.empty())
        return;

    T record{};
    // Key by key, so that one value that does not fit its field spoils only that field.
    for (auto it = values.begin(); it != values.end(); ++it) {
        engine::Json single = engine::Json::object();
        single[it.key()] = it.value();
        const engine::Status applied = engine::JsonUtility::FromJsonValueOverwrite(single, record);
        if (!applied.ok())
            engine::Log::Warning("[RemoteConfig] remote value of '" + it.key() +
                                 "' ignored: " + applied.error());
    }
    if (_remoteData)
        DisposeRecord(*_remoteData);
    _remoteData = std::move(record);
}

template <class T> void FirebaseRemoteConfig<T>::DeliverRecord() {
    if (!_remoteData) {
        ReportError("[RemoteConfig] the service holds no keys, so there is no record to deliver");
        return;
    }
    _status = Status::SUCCESS;
    CompleteCallback onComplete = std::move(_onCompleteCallback);
    ClearCallbacks();
    if (onComplete) {
        // A copy: the callback may start another request that replaces remoteData.
        const T delivered = *_remoteData;
        onComplete(delivered);
    }
}

template <class T> void FirebaseRemoteConfig<T>::ReportError(const std::string& message) {
    _status = Status::FAILURE;
    ErrorCallback onError = std::move(_onErrorCallback);
    ClearCallbacks();
    if (onError)
        onError(message);
}

} // namespace Services::RemoteConfigs
