#pragma once

#include "engine/core/Result.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

/// A JSON value whose objects keep their keys in insertion order.
using Json = nlohmann::ordered_json;

/// Deepest nesting of arrays and objects that outside text may have.
inline constexpr int kMaxJsonDepth = 64;

/// Parses outside text. Not JSON, or nested deeper than kMaxJsonDepth, is an error result that
/// says where; nothing throws.
Result<Json> ParseJson(std::string_view text);

/// Compact text (no spaces or line breaks).
std::string DumpJson(const Json& value);

/// Designer files refuse keys they do not know (a misspelt key would silently read as its
/// default): an error text naming the first unknown key of the object and the keys it may have,
/// or empty when every key is known (or the value is no object).
std::string UnknownKeyError(const Json& object, std::initializer_list<std::string_view> allowed);

/// "string", "number", ... for messages.
const char* JsonTypeName(const Json& value);

} // namespace engine
