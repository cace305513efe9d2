/*
 * Turns the raw text fields of a catalogue game into usable values: a full icon address and a list
 * of store records.
 */
#include "game/more_games/APIGames.h"

#include "engine/core/Log.h"
#include "engine/io/JsonUtility.h"
#include "game/more_games/GamesLoader.h"

namespace Zorv::Tools::MoreGames {

std::string APIGameItem::GetIconUrl() const {
    const std::string root = GamesLoader::ROOT_LINK();
    std::string url = gameThumb;
    // An address of another host is used as it is; a relative one lives under the service root.
    const bool absolute = url.starts_with("http://") || url.starts_with("https://");
    // An empty root needs its own test, since find would report it as present in any text. With
    // root R, "img/a b.png" ends up as "R/img/a%20b.png", and "/img/a.png" gets no second slash.
    if (!absolute && (root.empty() || url.find(root) == std::string::npos))
        url = root + (url.starts_with('/') || url.empty() ? "" : "/") + url;
    std::string escaped;
    escaped.reserve(url.size());
    for (const char c : url) {
        if (c == ' ')
            escaped += "%20";
        else
            escaped += c;
    }
    return escaped;
}

std::vector<PlatformData> APIGameItem::ParsePlatforms() const {
    if (platforms.empty())
        return {};
    // The text is a bare array, so it is wrapped into an object whose "data" field PlatformsData
    // can take.
    auto parsed = engine::JsonUtility::FromJson<PlatformsData>("{\"data\":" + platforms + "}");
    if (!parsed.ok()) {
        engine::Log::Warning(std::string(GamesLoader::LOG_TAG) + "the game \"" + name +
                             "\" has no usable store list: " + parsed.error());
        return {};
    }
    return std::move(parsed.value().data);
}

} // namespace Zorv::Tools::MoreGames
