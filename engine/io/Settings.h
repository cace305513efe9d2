#pragma once

#include "engine/core/Result.h"
#include "engine/io/Json.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Project settings: assets/data/settings.json, with an optional second file laid over it key by
/// key (--settings FILE). Keys are dotted paths ("cloud.host"). A read of a missing key gives the
/// fallback; a key of the wrong type logs a warning naming it and gives the fallback.
class Settings {
public:
    /// Reads the base file and the optional override. A missing or malformed file, or an override
    /// with a key the base does not have, is an error naming the file and the key; the settings
    /// stay as they were.
    static Status Load(const std::filesystem::path& baseFile, const std::filesystem::path& overrideFile = {});
    /// The base file with several overrides laid over it in order.
    static Status Load(const std::filesystem::path& baseFile,
                       const std::vector<std::filesystem::path>& overrides);

    static bool Has(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view fallback = {});
    static int GetInt(std::string_view key, int fallback = 0);
    static double GetFloat(std::string_view key, double fallback = 0.0);
    static bool GetBool(std::string_view key, bool fallback = false);
    /// The raw value, or null.
    static Json Get(std::string_view key);

    /// Sets one value (tests and command-line options).
    static void Set(std::string_view key, Json value);
    static void Clear();
};

} // namespace engine
