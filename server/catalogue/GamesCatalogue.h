#pragma once

#include "server/core/HttpJson.h"

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace server {

/// A catalogue file that cannot be used; the message names the file, the entry, the field and the
/// reason.
class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The maker's game catalogue: GET "/api/v1.0/games" answers the games of a catalogue file the
/// operator edits, and GET "/api/v1.0/games/icons/<file>" the icons it names, read from the folder
/// beside the file (ICONS_FOLDER). The file:
///
///   {"games": [{"_id": "moonmoth", "name": "Moonmoth Glide", "icon": "moonmoth.svg",
///               "platforms": [{"platform": "GooglePlay", "link": "https://...", "gameID": "..."}]}]}
///
/// The answer is the form the game reads: {"total", "timestamp" (the file's change time, Unix
/// seconds), "games": [{"_id", "name", "gameThumb" (the icon's address on this server),
/// "gameIconPath" (the icon's file name), "platforms" (the platform list as JSON text)}]}.
///
/// Icons are plain file names (letters, digits, '-', '_', one '.' before "png" or "svg"), must be
/// PNG or SVG by their content and at most MAX_ICON_BYTES; only icons the catalogue names are
/// served, from memory, so no request names a path on disk. The file is read again when it changes;
/// a changed file that cannot be used keeps the last good catalogue and is reported through the
/// log.
class GamesCatalogue {
public:
    static constexpr const char* GAMES_PATH = "/api/v1.0/games";
    static constexpr const char* ICONS_PATH = "/api/v1.0/games/icons/";
    static constexpr const char* ICONS_FOLDER = "catalogue";
    static constexpr std::size_t MAX_ICON_BYTES = 256 * 1024;

    /// Throws CatalogueError when the file is missing or cannot be used. An empty path serves no
    /// catalogue: both routes answer 404 saying so.
    GamesCatalogue(std::filesystem::path file, std::function<void(const std::string&)> log);
    void Register(httplib::Server& http);

    struct Icon {
        std::string contentType;
        std::string bytes;
    };
    struct Contents {
        nlohmann::json answer;
        std::map<std::string, Icon> icons;
    };
    /// Reads a catalogue text whose icons lie in `iconsDir`; throws CatalogueError naming `source`.
    [[nodiscard]] static Contents Read(const std::string& text, const std::string& source,
                                       const std::filesystem::path& iconsDir, int64_t timestamp);
    /// Whether `name` may be an icon's file name (no folder, no "..", a png or svg ending).
    [[nodiscard]] static bool IsIconName(const std::string& name);

private:
    void Games(httplib::Response& response);
    void IconFile(const std::string& name, httplib::Response& response);
    void LoadIfChanged(bool throwOnError);

    std::filesystem::path _file;
    std::function<void(const std::string&)> _log;
    std::mutex _lock;
    std::filesystem::file_time_type _loadedTime{};
    Contents _contents;
};

} // namespace server
