#pragma once

#include "server/core/HttpJson.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

namespace server {

/// A template file that cannot be used; the message names the file, the parameter and the reason.
class RemoteConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The Remote Config fetch ("/v1/projects/<project>/namespaces/firebase:fetch", also under
/// "/firebaseremoteconfig.googleapis.com"), answering the entries of a template file in the format
/// the hosted service exports: {"parameters": {key: {"defaultValue": {"value": "..."},
/// "valueType": ...}}, "parameterGroups": {...}, "version": {"versionNumber": "..."}}. Only default
/// values are served (conditions are not evaluated); a parameter with "useInAppDefault" is left out,
/// so the app keeps its own default.
///
/// The answer carries `state` ("UPDATE", "NO_CHANGE" when the request's If-None-Match is the
/// current ETag, "EMPTY_CONFIG" or "NO_TEMPLATE") and an ETag header. The file is read again when it
/// changes on disk; a changed file that cannot be used keeps the last good template and is reported
/// through the log.
class RemoteConfigTemplate {
public:
    /// Throws RemoteConfigError when the file exists but cannot be used. A missing file serves
    /// NO_TEMPLATE.
    RemoteConfigTemplate(std::filesystem::path file, std::string projectId,
                         std::function<void(const std::string&)> log);
    void Register(httplib::Server& http);

    /// The entries of a template text; throws RemoteConfigError naming `source`.
    [[nodiscard]] static std::map<std::string, std::string>
    ReadEntries(const std::string& text, const std::string& source, std::string& version);

private:
    void Fetch(const httplib::Request& request, httplib::Response& response);
    void LoadIfChanged(bool throwOnError);

    std::filesystem::path _file;
    std::string _projectId;
    std::function<void(const std::string&)> _log;
    std::mutex _lock;
    bool _exists = false;
    std::filesystem::file_time_type _loadedTime{};
    std::map<std::string, std::string> _entries;
    std::string _version;
    std::string _etag;
};

} // namespace server
