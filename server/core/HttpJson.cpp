/*
 * Builds the JSON replies of the HTTP services and reads request bodies into JSON. Both error
 * helpers shape their object and hand it to Reply, which sets the status and the content. Body
 * reports unreadable JSON through its return value, not by an exception.
 */
#include "server/core/HttpJson.h"

#include <httplib.h>

namespace server {

void HttpJson::Reply(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json; charset=utf-8");
}

void HttpJson::GoogleError(httplib::Response& response, int status, const std::string& message) {
    // Other codes share one reason: 400 gives "invalid".
    const std::string reason = status == 401 ? "authError" : status == 404 ? "notFound" : "invalid";
    Reply(response, status,
          {{"error",
            {{"code", status},
             {"message", message},
             {"errors",
              nlohmann::json::array({{{"message", message}, {"domain", "global"}, {"reason", reason}}})}}}});
}

void HttpJson::DatabaseError(httplib::Response& response, int status, const std::string& message) {
    Reply(response, status, {{"error", message}});
}

nlohmann::json HttpJson::Body(const httplib::Request& request) {
    const auto type = request.get_header_value("Content-Type");
    // curl and some clients label JSON bodies as form data; a body that opens an object is JSON.
    const bool looksLikeJson = request.body.find_first_not_of(" \t\r\n") != std::string::npos &&
                               request.body[request.body.find_first_not_of(" \t\r\n")] == '{';
    if (type.starts_with("application/x-www-form-urlencoded") && !looksLikeJson) {
        nlohmann::json fields = nlohmann::json::object();
        httplib::Params params;
        httplib::detail::parse_query_text(request.body, params);
        // A name that occurs twice keeps the value met last.
        for (const auto& [key, value] : params)
            fields[key] = value;
        return fields;
    }
    if (request.body.empty())
        return nlohmann::json::object();
    // Broken JSON comes back as a discarded value, for which is_object() and is_null() are both
    // false; an empty body has already become {} above.
    return nlohmann::json::parse(request.body, nullptr, false);
}

} // namespace server
