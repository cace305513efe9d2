/*
 * Supplies the parts of the balance record that need more than a field initializer: the store
 * address built from a host setting, the range check of the pick-up values, and the JSON text.
 * Constructing a record reads the settings, because the constructor goes through DefaultStoreUrl
 * and HostSetting, so each new record can log a warning when the setting is unusable. The range
 * check changes the record in place and leaves the reporting to its caller.
 */
#include "game/remote_config/GameData.h"

#include "engine/core/Log.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Settings.h"

#include <algorithm>

namespace Services::RemoteConfigs {
namespace {

/// A host name, optionally with a port: letters, digits, dots, hyphens and one colon.
bool IsPlainHost(const std::string& host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '-' || c == ':';
    });
}

} // namespace

GameData::GameData() : storeUrl(DefaultStoreUrl()) {}

std::vector<std::string> GameData::ResetOutOfRangeValues() {
    const PickUpsValue defaults;
    std::vector<std::string> replaced;
    auto check = [&](const char* name, int& value, int fallback, int max) {
        // Both ends are accepted: with a maximum of 100, COIN keeps 0 and 100, while 101 or -1
        // becomes 1.
        if (value >= 0 && value <= max)
            return;
        // The text is built before the assignment below, since it has to quote the rejected value.
        replaced.push_back(std::string("pickUpsValue.") + name + " " + std::to_string(value) +
                           " is outside 0.." + std::to_string(max) + "; the default " +
                           std::to_string(fallback) + " is used");
        value = fallback;
    };
    check("SMALL_PICKUP", pickUpsValue.SMALL_PICKUP, defaults.SMALL_PICKUP, MAX_PICKUP_SCORE);
    check("MEDIUM_PICKUP", pickUpsValue.MEDIUM_PICKUP, defaults.MEDIUM_PICKUP, MAX_PICKUP_SCORE);
    check("LARGE_PICKUP", pickUpsValue.LARGE_PICKUP, defaults.LARGE_PICKUP, MAX_PICKUP_SCORE);
    check("GIANT_PICKUP", pickUpsValue.GIANT_PICKUP, defaults.GIANT_PICKUP, MAX_PICKUP_SCORE);
    check("COIN", pickUpsValue.COIN, defaults.COIN, MAX_COIN_VALUE);
    return replaced;
}

std::string GameData::ToJson() const { return engine::JsonUtility::ToJson(*this); }

std::string GameData::HostSetting(const char* key, const char* fallback) {
    std::string host = engine::Settings::GetString(key, fallback);
    if (!IsPlainHost(host)) {
        engine::Log::Warning(std::string("[GameData] setting '") + key + "' is not a host name (\"" + host +
                             "\"); using " + fallback);
        host = fallback;
    }
    return host;
}

std::string GameData::DefaultStoreUrl() {
    return "https://" + HostSetting(STORE_HOST_SETTING, DEFAULT_STORE_HOST) +
           "/store/apps/details?id=com.zorv.pawbolt";
}

} // namespace Services::RemoteConfigs
