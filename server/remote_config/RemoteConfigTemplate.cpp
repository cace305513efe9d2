/*
 * Turns a Remote Config template file into a flat map of texts and answers fetch requests from it.
 * The constructor loads the file once and throws on a bad template; later, a fetch that passes the
 * request checks takes the lock, reloads the file if its time has changed, and replies from the
 * stored entries, version and ETag. Those three are replaced after the new text has been read in
 * full, so a bad edit leaves the earlier set in place.
 */
#include "server/remote_config/RemoteConfigTemplate.h"

#include "server/core/Crypto.h"

#include <fstream>
#include <httplib.h>
#include <sstream>

namespace server {

namespace {

// Adds one "parameters" object to entries. The top level and the groups share the same map, and
// `where` tells them apart in error messages.
void ReadParameters(const nlohmann::json& parameters, const std::string& where, const std::string& source,
                    std::map<std::string, std::string>& entries) {
    // Always throws, so the code after a failed check can rely on the condition. A message reads
    // like "file: parameters.speed: reason".
    const auto fail = [&](const std::string& key, const std::string& reason) {
        throw RemoteConfigError(source + ": " + where + (key.empty() ? "" : "." + key) + ": " + reason);
    };
    if (!parameters.is_object())
        fail("", "expected an object of parameters");
    for (const auto& [key, parameter] : parameters.items()) {
        if (key.empty())
            fail(key, "a parameter needs a name");
        if (!parameter.is_object())
            fail(key, "expected an object with \"defaultValue\"");
        const auto defaultValue = parameter.find("defaultValue");
        if (defaultValue == parameter.end() || !defaultValue->is_object())
            fail(key, "expected \"defaultValue\": {\"value\": \"...\"} or {\"useInAppDefault\": true}");
        // Leaves the key out of entries altogether; its value and valueType are not looked at.
        if (defaultValue->value("useInAppDefault", false))
            continue;
        const auto value = defaultValue->find("value");
        if (value == defaultValue->end() || !value->is_string())
            fail(key, "\"defaultValue\".\"value\" must be a text (numbers and JSON are written as text)");
        const std::string text = value->get<std::string>();
        const std::string type = parameter.value("valueType", "STRING");
        if (type == "NUMBER") {
            // With exceptions off, text that is not JSON gives a discarded value, which is not a
            // number either. "1.5" passes; "abc" and "+5" fail.
            const auto number = nlohmann::json::parse(text, nullptr, false);
            if (!number.is_number())
                fail(key, "the value \"" + text + "\" is not a number, but the valueType is NUMBER");
        } else if (type == "BOOLEAN") {
            if (text != "true" && text != "false")
                fail(key, "the value \"" + text + "\" is not true or false, but the valueType is BOOLEAN");
        } else if (type == "JSON") {
            // Accepts any JSON value, including a bare number or null, not just objects and
            // arrays.
            if (nlohmann::json::parse(text, nullptr, false).is_discarded())
                fail(key, "the value is not JSON, but the valueType is JSON");
        } else if (type != "STRING") {
            fail(key, "unknown valueType \"" + type + "\" (expected STRING, NUMBER, BOOLEAN or JSON)");
        }
        // The JSON parser already merges a name repeated inside one object, so this catches a name
        // used in two groups, or in a group and at the top level.
        if (entries.contains(key))
            fail(key, "the parameter is defined twice");
        entries[key] = text;
    }
}

} // namespace

std::map<std::string, std::string>
RemoteConfigTemplate::ReadEntries(const std::string& text, const std::string& source, std::string& version) {
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw RemoteConfigError(source + ": not a JSON object");
    std::map<std::string, std::string> entries;
    if (json.contains("parameters"))
        ReadParameters(json["parameters"], "parameters", source, entries);
    if (json.contains("parameterGroups")) {
        if (!json["parameterGroups"].is_object())
            throw RemoteConfigError(source + ": parameterGroups: expected an object of groups");
        for (const auto& [group, content] : json["parameterGroups"].items()) {
            if (!content.is_object() || !content.contains("parameters"))
                throw RemoteConfigError(source + ": parameterGroups." + group +
                                        ": expected {\"parameters\": {...}}");
            ReadParameters(content["parameters"], "parameterGroups." + group + ".parameters", source,
                           entries);
        }
    }
    // Used when the template has no versionNumber.
    version = "1";
    if (const auto it = json.find("version");
        it != json.end() && it->is_object() && it->contains("versionNumber")) {
        const auto& number = (*it)["versionNumber"];
        // 12 and "12" both become the text 12.
        version = number.is_string() ? number.get<std::string>() : number.dump();
    }
    return entries;
}

RemoteConfigTemplate::RemoteConfigTemplate(std::filesystem::path file, std::string projectId,
                                           std::function<void(const std::string&)> log)
    : _file(std::move(file)), _projectId(std::move(projectId)), _log(std::move(log)) {
    // A template that is bad at start-up has no earlier good one to fall back on, so the error
    // goes to whoever constructs the object.
    LoadIfChanged(true);
}

// Outside the constructor this must run with _lock held, because it replaces the members that
// Fetch reads.
void RemoteConfigTemplate::LoadIfChanged(bool throwOnError) {
    std::error_code error;
    const auto time = std::filesystem::last_write_time(_file, error);
    if (error) {
        // Clearing the flag also turns off the time check below, so a file that comes back is read
        // again even if its time is the same as before.
        _exists = false;
        return;
    }
    if (_exists && time == _loadedTime)
        return;
    try {
        std::ifstream in(_file);
        if (!in)
            throw RemoteConfigError(_file.string() + ": cannot read the template");
        std::stringstream text;
        text << in.rdbuf();
        std::string version;
        auto entries = ReadEntries(text.str(), _file.string(), version);
        // The map is sorted, so reordering or reformatting the file keeps the ETag. The version is
        // hashed too, so a new version changes the ETag even when the entries stay the same.
        nlohmann::json dump(entries);
        _etag = "etag-" + _projectId + "-firebase-fetch-" +
                Crypto::Sha256Hex(dump.dump() + version).substr(0, 20);
        _entries = std::move(entries);
        _version = version;
        _exists = true;
        _loadedTime = time;
    } catch (const RemoteConfigError& e) {
        if (throwOnError)
            throw;
        _loadedTime = time; // report a bad edit once, keep serving the last good template
        if (_log)
            _log(std::string("[remote config] keeping the last good template: ") + e.what());
    }
}

void RemoteConfigTemplate::Register(httplib::Server& http) {
    const auto handler = [this](const httplib::Request& q, httplib::Response& r) { Fetch(q, r); };
    // The host prefix is a non-capturing group, so the project stays match 1 and the namespace
    // match 2 with or without it. The handler keeps `this`, so the template must outlive the
    // server's use of it.
    http.Post(R"((?:/firebaseremoteconfig\.googleapis\.com)?/v1/projects/([^/]+)/namespaces/([^/:]+):fetch)",
              handler);
}

void RemoteConfigTemplate::Fetch(const httplib::Request& request, httplib::Response& response) {
    if (request.matches[2] != "firebase") {
        HttpJson::GoogleError(response, 404, "NOT_FOUND : only the \"firebase\" namespace is served");
        return;
    }
    // An empty body is accepted. Otherwise it must be a JSON object, but its fields do not affect
    // the answer.
    if (!request.body.empty()) {
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (!body.is_object()) {
            HttpJson::GoogleError(response, 400, "INVALID_ARGUMENT : the request body is not a JSON object");
            return;
        }
    }
    // Held until the reply is built, so the ETag, version and entries all come from the same load
    // while other threads fetch.
    std::lock_guard lock(_lock);
    LoadIfChanged(false);
    if (!_exists) {
        HttpJson::Reply(response, 200, {{"state", "NO_TEMPLATE"}});
        return;
    }
    // Set before the branches so that NO_CHANGE, EMPTY_CONFIG and UPDATE all carry it.
    response.set_header("ETag", _etag);
    // A missing header reads as empty text, which cannot match because _etag starts with "etag-".
    if (request.get_header_value("If-None-Match") == _etag) {
        HttpJson::Reply(response, 200, {{"state", "NO_CHANGE"}, {"templateVersion", _version}});
        return;
    }
    if (_entries.empty()) {
        HttpJson::Reply(response, 200, {{"state", "EMPTY_CONFIG"}, {"templateVersion", _version}});
        return;
    }
    HttpJson::Reply(response, 200,
                    {{"entries", _entries}, {"state", "UPDATE"}, {"templateVersion", _version}});
}

} // namespace server
