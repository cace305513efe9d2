#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace httplib {
struct Request;
struct Response;
class Server;
} // namespace httplib

namespace server {

/// The reply helpers the services share, so every refused request gets a JSON body that says why.
class HttpJson {
public:
    static void Reply(httplib::Response& response, int status, const nlohmann::json& body);
    /// The accounts services' error shape: {"error": {"code", "message", "errors": [...]}}.
    static void GoogleError(httplib::Response& response, int status, const std::string& message);
    /// The database's error shape: {"error": "..."}.
    static void DatabaseError(httplib::Response& response, int status, const std::string& message);
    /// The JSON body of a request, or the form fields of an urlencoded one as an object of texts.
    /// Null when the body is neither.
    [[nodiscard]] static nlohmann::json Body(const httplib::Request& request);
};

/// Milliseconds since 1970 (UTC); the services take it as a function so tests can move time.
using Clock = std::function<int64_t()>;

} // namespace server
