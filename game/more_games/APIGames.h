#pragma once

#include "game/more_games/PlatformData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Zorv::Tools::MoreGames {

/// One game as the catalogue service sends it. `platforms` is the text of a JSON array of
/// PlatformData objects, carried as a string value.
struct APIGameItem {
    std::string _id;
    std::string name;
    /// The icon's address: absolute, or relative to the service root.
    std::string gameThumb;
    std::string gameIconPath;
    std::string platforms;

    /// The icon's full address: an address with its own scheme, or one that already holds the
    /// service root, is kept; any other gets the root in front. Spaces become "%20".
    std::string GetIconUrl() const;
    /// The store records of `platforms`; none (with a logged warning) when the text is no list of
    /// store records.
    std::vector<PlatformData> ParsePlatforms() const;

    template <class V> void VisitFields(V& v) {
        v("_id", _id);
        v("name", name);
        v("gameThumb", gameThumb);
        v("gameIconPath", gameIconPath);
        v("platforms", platforms);
    }
};

/// The catalogue service's answer: every game, how many and when the catalogue last changed.
struct APIGames {
    std::int32_t total = 0;
    std::int32_t timestamp = 0;
    std::vector<APIGameItem> games;

    template <class V> void VisitFields(V& v) {
        v("total", total);
        v("timestamp", timestamp);
        v("games", games);
    }
};

} // namespace Zorv::Tools::MoreGames
