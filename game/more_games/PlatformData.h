#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Zorv::Tools::MoreGames {

/// The stores a game of the catalogue can be in.
enum class Platform : std::int32_t { None = 0, AppStore = 1, GooglePlay = 2, tvOS_AppStore = 3 };

/// The enumeration's name ("GooglePlay", "tvOS_AppStore"), as the catalogue's platform texts are
/// matched against it.
std::string_view PlatformName(Platform platform);

/// The store whose links this build opens. The Android build's store is GooglePlay; the Linux
/// desktop build has no store of its own and opens the Google Play pages (https links, shown in
/// the browser), as the game's own rate-us link does.
inline constexpr Platform CURRENT_PLATFORM = Platform::GooglePlay;

/// One store record of a catalogue game: the store's name, the game's page there and its id.
struct PlatformData {
    std::string platform;
    std::string link;
    std::string gameID;
    template <class V> void VisitFields(V& v) {
        v("platform", platform);
        v("link", link);
        v("gameID", gameID);
    }
};

/// The wrapper the platform list is read through ({"data": [...]}).
struct PlatformsData {
    std::vector<PlatformData> data;
    template <class V> void VisitFields(V& v) { v("data", data); }
};

} // namespace Zorv::Tools::MoreGames
