#pragma once

#include "engine/core/Result.h"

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

/// "string", "number", ... for messages.
const char* JsonTypeName(const Json& value);

} // namespace engine
