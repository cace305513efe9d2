/*
 * Turns an HTTP request into a task whose answer is sorted into a failure, no data or a JSON
 * value, and words failures for the log. Await and CustomAwait start such a task and pass its
 * result to Handle, which picks the callback.
 */
#include "game/cloud/FirebaseExtensions.h"

#include "engine/net/WebRequest.h"

namespace ZorvGames::PlayerSystem::Firebase {

std::string FirebaseExtensions::FailureText(const std::string& operation, const CloudFailure& failure) {
    return operation + " : " + failure.failure + "  " + failure.message + " \n " + failure.innerCause + " " +
           failure.innerMessage + " ";
}

CloudTask<engine::Json> FirebaseExtensions::JsonRequest(std::shared_ptr<engine::WebRequest> request,
                                                        bool nullIsData) {
    return [request, nullIsData](std::function<void(CloudResult<engine::Json>)> onResult) {
        request->Send(nullptr, [nullIsData, onResult = std::move(onResult)](engine::WebRequest& done) {
            // Parsed before the status checks because a refused call's body may name the cause; a
            // parse error matters only once the call has succeeded.
            const auto parsed = done.text().empty() ? engine::Result<engine::Json>::Ok(engine::Json())
                                                    : engine::ParseJson(done.text());
            if (done.isNetworkError()) {
                onResult(CloudFailure{"network error", done.error(), "no answer", done.error()});
                return;
            }
            if (done.isHttpError()) {
                CloudFailure failure{done.error(), "the service refused the call", "", done.error()};
                // The accounts services answer {"error": {"code", "message"}}, the database
                // {"error": "text"}.
                if (parsed && parsed->is_object() && parsed->contains("error")) {
                    const engine::Json& error = parsed.value()["error"];
                    if (error.is_object() && error.contains("message") && error["message"].is_string())
                        failure.innerCause = error["message"].get<std::string>();
                    else if (error.is_string())
                        failure.innerCause = error.get<std::string>();
                }
                // The service's code replaces the status text set above, so {"error": "Permission
                // denied"} reaches onError as "Permission denied"; without a code, onError gets
                // the status text.
                if (!failure.innerCause.empty())
                    failure.innerMessage = failure.innerCause;
                onResult(std::move(failure));
                return;
            }
            // Tested after the HTTP error, so a refusal with a non-JSON body is still reported by
            // its status.
            if (!parsed) {
                const std::string why = "the answer is not JSON: " + parsed.error();
                onResult(CloudFailure{"bad answer", why, "bad answer", why});
                return;
            }
            if (parsed->is_null() && !nullIsData) {
                onResult(std::optional<engine::Json>());
                return;
            }
            // A null let through by nullIsData is wrapped as a present value, so Handle calls
            // onComplete with it.
            onResult(std::optional<engine::Json>(parsed.value()));
        });
    };
}

} // namespace ZorvGames::PlayerSystem::Firebase
