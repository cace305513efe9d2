/*
 * Keeps the merged settings in one process-wide JSON tree and answers typed reads from it by
 * dotted key. Load builds the merge in a local tree and puts it in place only after every file has
 * passed, so a failed load changes nothing. The typed getters go through Lookup and share one
 * pattern: a missing key gives the fallback silently, a wrong type gives it with a warning. The
 * tree has no lock, so Load, Set and Clear must not overlap with reads on other threads.
 */
#include "engine/io/Settings.h"

#include "engine/core/Log.h"

#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Starts as an empty object, so reads made before the first Load find no key and get their
// fallbacks.
Json& Root() {
    static Json root = Json::object();
    return root;
}

Result<Json> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Result<Json>::Fail("settings file '" + file.string() + "' cannot be opened");
    std::stringstream buffer;
    buffer << in.rdbuf();
    Result<Json> parsed = ParseJson(buffer.str());
    if (!parsed.ok())
        return Result<Json>::Fail("settings file '" + file.string() + "': " + parsed.error());
    // An array or a bare value is valid JSON too, but it has no keys to overlay or look up.
    if (!parsed.value().is_object())
        return Result<Json>::Fail("settings file '" + file.string() + "': the top level must be an object");
    return parsed;
}

/// Lays `over` onto `base` key by key. A key the base does not have is refused: the base file
/// lists every setting there is, so an unknown key is a misspelling that would silently do
/// nothing.
Status Overlay(Json& base, const Json& over, const std::string& prefix) {
    for (auto it = over.begin(); it != over.end(); ++it) {
        // The prefix serves only the error text: an unknown "port" inside "cloud" is reported as
        // "cloud.port".
        const std::string key = prefix + it.key();
        if (!base.contains(it.key()))
            return Status::Fail("unknown setting \"" + key +
                                "\" (the settings are those of data/settings.json)");
        // Two objects are merged: {"a":{"x":1,"y":2}} overlaid with {"a":{"y":3}} keeps x. In any
        // other pairing, arrays included, the override's value replaces the base value whole.
        if (it.value().is_object() && base[it.key()].is_object()) {
            if (Status st = Overlay(base[it.key()], it.value(), key + "."); !st.ok())
                return st;
        } else {
            base[it.key()] = it.value();
        }
    }
    return Status::Ok();
}

// Takes one path part per round: "cloud.host" finds "cloud", then "host" inside it. An empty key
// gives the root itself. The pointer leads into the live tree, so it must not be kept across a
// Load, Set or Clear.
const Json* Lookup(std::string_view key) {
    const Json* node = &Root();
    while (!key.empty()) {
        const std::size_t dot = key.find('.');
        const std::string part(key.substr(0, dot));
        // A path that goes on below a plain value, such as "cloud.host.x" where "cloud.host" is a
        // text, counts as missing.
        if (!node->is_object())
            return nullptr;
        auto it = node->find(part);
        if (it == node->end())
            return nullptr;
        node = &*it;
        key = dot == std::string_view::npos ? std::string_view() : key.substr(dot + 1);
    }
    return node;
}

void WrongType(std::string_view key, const char* wanted, const Json& found) {
    Log::Warning("Settings: '" + std::string(key) + "' should be " + wanted + " but is " +
                 JsonTypeName(found) + "; using the default");
}

} // namespace

Status Settings::Load(const std::filesystem::path& baseFile, const std::filesystem::path& overrideFile) {
    std::vector<std::filesystem::path> overrides;
    if (!overrideFile.empty())
        overrides.push_back(overrideFile);
    return Load(baseFile, overrides);
}

Status Settings::Load(const std::filesystem::path& baseFile,
                      const std::vector<std::filesystem::path>& overrides) {
    Result<Json> base = ReadFile(baseFile);
    if (!base.ok())
        return Status::Fail(base.error());
    Json merged = std::move(base.value());
    for (const std::filesystem::path& file : overrides) {
        Result<Json> over = ReadFile(file);
        if (!over.ok())
            return Status::Fail(over.error());
        // Overlay may already have changed some keys when it fails; that touches only the local
        // tree, which is dropped here.
        if (Status st = Overlay(merged, over.value(), std::string()); !st.ok())
            return Status::Fail("settings file '" + file.string() + "': " + st.error());
    }
    Root() = std::move(merged);
    return Status::Ok();
}

bool Settings::Has(std::string_view key) { return Lookup(key) != nullptr; }

// A stored null and a missing key look the same in the result; Has tells them apart.
Json Settings::Get(std::string_view key) {
    const Json* v = Lookup(key);
    return v != nullptr ? *v : Json();
}

std::string Settings::GetString(std::string_view key, std::string_view fallback) {
    const Json* v = Lookup(key);
    if (v == nullptr)
        return std::string(fallback);
    if (!v->is_string()) {
        WrongType(key, "a text", *v);
        return std::string(fallback);
    }
    return v->get<std::string>();
}

int Settings::GetInt(std::string_view key, int fallback) {
    const Json* v = Lookup(key);
    if (v == nullptr)
        return fallback;
    // A number written as 3.0 is held as floating point and is refused here, while GetFloat takes
    // whole numbers as well.
    if (!v->is_number_integer() && !v->is_number_unsigned()) {
        WrongType(key, "a whole number", *v);
        return fallback;
    }
    return v->get<int>();
}

double Settings::GetFloat(std::string_view key, double fallback) {
    const Json* v = Lookup(key);
    if (v == nullptr)
        return fallback;
    if (!v->is_number()) {
        WrongType(key, "a number", *v);
        return fallback;
    }
    return v->get<double>();
}

bool Settings::GetBool(std::string_view key, bool fallback) {
    const Json* v = Lookup(key);
    if (v == nullptr)
        return fallback;
    if (!v->is_boolean()) {
        WrongType(key, "true or false", *v);
        return fallback;
    }
    return v->get<bool>();
}

// Unlike an override file, this accepts keys the base does not have and creates the objects on the
// way: on an empty tree, "a.b" set to 1 gives {"a":{"b":1}}.
void Settings::Set(std::string_view key, Json value) {
    Json* node = &Root();
    while (true) {
        const std::size_t dot = key.find('.');
        const std::string part(key.substr(0, dot));
        // A step that did not exist arrives here as null and becomes an object. A plain value in
        // the way is overwritten as well: with "a" at 5, setting "a.b" discards the 5.
        if (!node->is_object())
            *node = Json::object();
        if (dot == std::string_view::npos) {
            (*node)[part] = std::move(value);
            return;
        }
        node = &(*node)[part];
        key = key.substr(dot + 1);
    }
}

void Settings::Clear() { Root() = Json::object(); }

} // namespace engine
