#pragma once

#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/tasks/MainThread.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace engine {
class WebRequest;
} // namespace engine

namespace ZorvGames::PlayerSystem::Firebase {

/// Why a cloud call failed: the failure (the HTTP status line, or "network error"), its message,
/// and the service's own cause (its error code, such as "EMAIL_EXISTS" or "Permission denied")
/// with that cause's message. Never holds a token, a password or a player id.
struct CloudFailure {
    std::string failure;
    std::string message;
    std::string innerCause;
    std::string innerMessage;
};

/// The end of a cloud call: a value (none when the service answered with no data), or a failure.
template <class T> using CloudResult = std::variant<std::optional<T>, CloudFailure>;

/// A started cloud call: hands its result to the continuation once, later.
template <class T> using CloudTask = std::function<void(std::function<void(CloudResult<T>)>)>;

/// The wrappers every cloud call goes through: they wait for the call, log its outcome under an
/// operation name and call plain callbacks on the main thread. Absent callbacks are skipped.
class FirebaseExtensions {
public:
    using ErrorCallback = std::function<void(const std::optional<std::string>&)>;

    /// Waits for the result. A value: logs "<operation>: Completed!" and calls onComplete. No data:
    /// logs "<operation>: Data Error!" as an error and calls onError with no text. A failure: logs
    /// it as an error and calls onError with the service's cause message (no text when none).
    template <class T>
    static void Await(const CloudTask<T>& task, const std::string& operation,
                      std::function<void(const T&)> onComplete, ErrorCallback onError) {
        if (!task) {
            Fail(operation, onError);
            return;
        }
        task([operation, onComplete = std::move(onComplete),
              onError = std::move(onError)](CloudResult<T> result) mutable {
            OnMainThread([operation, onComplete = std::move(onComplete), onError = std::move(onError),
                          result = std::move(result)] { Handle(result, operation, onComplete, onError); });
        });
    }

    /// As Await, but the result is handled in a continuation posted to the main thread, and a call
    /// that could not be started calls onError with "<operation>: Failed".
    template <class T>
    static void CustomAwait(const CloudTask<T>& task, const std::string& operation,
                            std::function<void(const T&)> onComplete, ErrorCallback onError) {
        if (!task) {
            Fail(operation, onError);
            return;
        }
        task([operation, onComplete = std::move(onComplete),
              onError = std::move(onError)](CloudResult<T> result) mutable {
            engine::MainThread::Post(
                [operation, onComplete = std::move(onComplete), onError = std::move(onError),
                 result = std::move(result)] { Handle(result, operation, onComplete, onError); });
        });
    }

    /// A cloud call over one HTTP request: sends it when the task starts, and reads a successful
    /// answer's body as JSON (an empty body reads as null). Null is no data unless `nullIsData`
    /// (a database read of a missing node, a write with no answer body). A network error, an HTTP
    /// error (with the service's error code taken from either error shape), or a body that is not
    /// JSON is a failure.
    static CloudTask<engine::Json> JsonRequest(std::shared_ptr<engine::WebRequest> request,
                                               bool nullIsData = false);

    /// The log line of a failure: "<operation> : <failure>  <message> \n <cause> <cause message> ".
    static std::string FailureText(const std::string& operation, const CloudFailure& failure);

private:
    template <class T>
    static void Handle(const CloudResult<T>& result, const std::string& operation,
                       const std::function<void(const T&)>& onComplete, const ErrorCallback& onError) {
        if (const auto* failure = std::get_if<CloudFailure>(&result)) {
            engine::Log::Error(FailureText(operation, *failure));
            if (onError)
                onError(failure->innerMessage.empty() ? std::nullopt : std::optional(failure->innerMessage));
            return;
        }
        const auto& value = std::get<std::optional<T>>(result);
        if (!value) {
            engine::Log::Error(operation + ": Data Error!");
            if (onError)
                onError(std::nullopt);
            return;
        }
        engine::Log::Info(operation + ": Completed!");
        if (onComplete)
            onComplete(*value);
    }
    static void Fail(const std::string& operation, const ErrorCallback& onError) {
        engine::Log::Error(operation + ": Failed");
        if (onError)
            onError(operation + ": Failed");
    }
    template <class F> static void OnMainThread(F work) {
        if (engine::MainThread::IsMainThread())
            work();
        else
            engine::MainThread::Post(std::move(work));
    }
};

} // namespace ZorvGames::PlayerSystem::Firebase
