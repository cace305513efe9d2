/*
 * Wraps the JSON library so that bad text comes back as a failed Result instead of an exception.
 * Parsing first scans the raw text for excessive nesting, then builds the value.
 */
#include "engine/io/Json.h"

namespace engine {
namespace {

/// The deepest nesting in the text, counting brackets outside strings.
int NestingDepth(std::string_view text) {
    // For {"a":["[",1]} the depth reaches 2, as the quoted bracket is skipped.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char ch : text) {
        if (inString) {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
            continue;
        }
        if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops early, so the result is exact only up to the limit; beyond it, it is the limit
            // plus one.
            if (deepest > kMaxJsonDepth)
                return deepest;
        } else if (ch == ']' || ch == '}') {
            // May go below zero on stray closing brackets; the parser rejects such text anyway.
            --depth;
        }
    }
    return deepest;
}

} // namespace

Result<Json> ParseJson(std::string_view text) {
    if (NestingDepth(text) > kMaxJsonDepth)
        return Result<Json>::Fail("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return Result<Json>::Ok(Json::parse(text.begin(), text.end()));
    } catch (const Json::parse_error& e) {
        return Result<Json>::Fail(std::string("not valid JSON: ") + e.what());
    } catch (const std::exception& e) {
        // Catches the library's other errors, such as a number too large for a double.
        return Result<Json>::Fail(std::string("not valid JSON: ") + e.what());
    }
}

std::string DumpJson(const Json& value) {
    // Invalid UTF-8 in a text is replaced rather than thrown on.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Reports only the first unknown key; empty means none was found. A value that is not an object
// also gives empty, so callers must check the type themselves.
std::string UnknownKeyError(const Json& object, std::initializer_list<std::string_view> allowed) {
    if (!object.is_object())
        return {};
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == key;
        if (known)
            continue;
        std::string list;
        for (std::string_view a : allowed)
            list += (list.empty() ? "" : ", ") + std::string(a);
        return "unknown key \"" + key + "\" (known keys: " + list + ")";
    }
    return {};
}

const char* JsonTypeName(const Json& value) { return value.type_name(); }

} // namespace engine
