/*
 * Turns an operator-edited JSON file into a checked answer held in memory and serves two GET
 * routes from it. Read builds a whole new Contents or throws, so a half-read catalogue is never
 * stored. LoadIfChanged calls it when the file's change time differs; the constructor lets its
 * errors out, while the request handlers keep the previous Contents. No thread watches the file,
 * so an edit is noticed by the next request. The handlers hold _lock from the reload to the end of
 * the answer, since server threads share _contents and _loadedTime.
 */
#include "server/catalogue/GamesCatalogue.h"

#include <chrono>
#include <fstream>
#include <httplib.h>
#include <set>
#include <sstream>

namespace server {

namespace {

// A key outside these sets rejects the whole file, so a slip such as "gameId" for "gameID" is
// reported instead of dropped.
const std::set<std::string> kEntryKeys = {"_id", "name", "icon", "platforms"};
const std::set<std::string> kPlatformKeys = {"platform", "link", "gameID"};

bool IsPng(const std::string& bytes) { return bytes.starts_with("\x89PNG\r\n\x1a\n"); }

// Text such as an XML declaration may come first, but "<svg" must lie wholly within the first 1024
// bytes; a picture cut off before its closing tag is refused.
bool IsSvg(const std::string& bytes) {
    const std::string_view head(bytes.data(), std::min<std::size_t>(bytes.size(), 1024));
    return head.find("<svg") != std::string_view::npos && bytes.find("</svg>") != std::string::npos;
}

bool IsLink(const std::string& link) {
    if (!link.starts_with("https://") && !link.starts_with("http://") && !link.starts_with("market://"))
        return false;
    const std::size_t rest = link.find("//") + 2;
    if (rest >= link.size())
        return false;
    // The cast keeps UTF-8 bytes above 0x7f from counting as negative, which would place them
    // below the space and refuse them.
    for (const char c : link)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '"' || c == '<' || c == '>')
            return false;
    return true;
}

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode keeps line-end bytes, which the PNG signature contains, unchanged. A file that
    // cannot be opened gives an empty string, which both picture checks refuse.
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int64_t UnixSeconds(std::filesystem::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

} // namespace

bool GamesCatalogue::IsIconName(const std::string& name) {
    if (name.size() < 5 || name.size() > 100)
        return false;
    if (!name.ends_with(".png") && !name.ends_with(".svg"))
        return false;
    const std::string stem = name.substr(0, name.size() - 4);
    if (stem.empty() || stem.front() == '-')
        return false;
    // No dot is allowed once the ending is cut off: "a.b.png" fails on its stem "a.b", and so do
    // ".." and slashes.
    for (const char c : stem)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            return false;
    return true;
}

GamesCatalogue::Contents GamesCatalogue::Read(const std::string& text, const std::string& source,
                                              const std::filesystem::path& iconsDir, int64_t timestamp) {
    // With exceptions off, a syntax error comes back as a discarded value and leaves here as a
    // CatalogueError, the type LoadIfChanged catches.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw CatalogueError(source + ": not a JSON object");
    for (const auto& [key, value] : json.items())
        if (key != "games")
            throw CatalogueError(source + ": unknown key \"" + key + "\" (the file has only \"games\")");
    const auto games = json.find("games");
    if (games == json.end() || !games->is_array())
        throw CatalogueError(source + ": games: expected an array of games");

    Contents contents;
    nlohmann::json list = nlohmann::json::array();
    std::set<std::string> ids, names;
    for (std::size_t i = 0; i < games->size(); ++i) {
        const auto& game = (*games)[i];
        std::string where = source + ": games[" + std::to_string(i) + "]";
        // Never returns: code after a call relies on the throw, for example before using an
        // iterator. It holds where by reference, so later messages include the game's name.
        const auto fail = [&](const std::string& field, const std::string& reason) {
            throw CatalogueError(where + (field.empty() ? "" : "." + field) + ": " + reason);
        };
        if (!game.is_object())
            fail("", "expected an object with \"_id\", \"name\", \"icon\" and \"platforms\"");
        if (game.contains("name") && game["name"].is_string())
            where += " (\"" + game["name"].get<std::string>() + "\")";
        for (const auto& [key, value] : game.items())
            if (!kEntryKeys.contains(key))
                fail(key, "unknown field (a game has _id, name, icon and platforms)");
        const auto text = [&](const nlohmann::json& object, const char* field, bool required) {
            const auto it = object.find(field);
            if (it == object.end()) {
                if (required)
                    fail(field, "missing");
                return std::string();
            }
            if (!it->is_string())
                fail(field, "expected a text");
            std::string value = it->get<std::string>();
            if (required && value.empty())
                fail(field, "must not be empty");
            return value;
        };
        const std::string id = text(game, "_id", true);
        const std::string name = text(game, "name", true);
        if (!ids.insert(id).second)
            fail("_id", "\"" + id + "\" is used by an earlier game");
        if (!names.insert(name).second)
            fail("name", "\"" + name + "\" is used by an earlier game (the game tells games apart by name)");

        const std::string icon = text(game, "icon", true);
        if (!IsIconName(icon))
            fail("icon", "\"" + icon +
                             "\" is not an icon file name (letters, digits, '-' and '_', ending in .png or "
                             ".svg; no folders)");
        if (!contents.icons.contains(icon)) {
            const std::filesystem::path file = iconsDir / icon;
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec))
                fail("icon", file.string() + " is missing");
            // Measured before reading, so an oversized file is not pulled into memory; exactly
            // 262144 bytes still passes.
            const auto size = std::filesystem::file_size(file, ec);
            if (ec || size > MAX_ICON_BYTES)
                fail("icon", file.string() + " is larger than " + std::to_string(MAX_ICON_BYTES) + " bytes");
            Icon picture;
            picture.bytes = ReadFile(file);
            const bool png = icon.ends_with(".png");
            // The ending picks both the check and the content type, so a PNG renamed to .svg is
            // refused rather than served with the wrong type.
            if (png ? !IsPng(picture.bytes) : !IsSvg(picture.bytes))
                fail("icon", file.string() + " is not a " + (png ? "PNG" : "SVG") + " picture");
            picture.contentType = png ? "image/png" : "image/svg+xml";
            contents.icons[icon] = std::move(picture);
        }

        const auto platforms = game.find("platforms");
        if (platforms == game.end() || !platforms->is_array())
            fail("platforms", "expected an array of {\"platform\", \"link\", \"gameID\"}");
        nlohmann::json stores = nlohmann::json::array();
        for (std::size_t p = 0; p < platforms->size(); ++p) {
            const auto& store = (*platforms)[p];
            const std::string field = "platforms[" + std::to_string(p) + "]";
            if (!store.is_object())
                fail(field, "expected an object with \"platform\", \"link\" and \"gameID\"");
            for (const auto& [key, value] : store.items())
                if (!kPlatformKeys.contains(key))
                    fail(field + "." + key, "unknown field (a platform has platform, link and gameID)");
            const auto storeText = [&](const char* key, bool required) {
                const auto it = store.find(key);
                if (it == store.end() || !it->is_string() || (required && it->get<std::string>().empty()))
                    fail(field + "." + key, required ? "expected a non-empty text" : "expected a text");
                return it->get<std::string>();
            };
            const std::string platform = storeText("platform", true);
            const std::string link = storeText("link", true);
            if (!IsLink(link))
                fail(field + ".link",
                     "\"" + link + "\" is not an https://, http:// or market:// address without spaces");
            // A missing gameID becomes an empty text, but one that is present must be a string:
            // null or a number rejects the file.
            const std::string gameId = store.contains("gameID") ? storeText("gameID", false) : "";
            stores.push_back({{"platform", platform}, {"link", link}, {"gameID", gameId}});
        }
        // dump makes the platform list one string inside the JSON; an empty list arrives as "[]".
        list.push_back({{"_id", id},
                        {"name", name},
                        {"gameThumb", std::string(ICONS_PATH) + icon},
                        {"gameIconPath", icon},
                        {"platforms", stores.dump()}});
    }
    // Braced lists are evaluated left to right, so the size is taken before list is moved away;
    // keep total ahead of games.
    contents.answer = {{"total", list.size()}, {"timestamp", timestamp}, {"games", std::move(list)}};
    return contents;
}

GamesCatalogue::GamesCatalogue(std::filesystem::path file, std::function<void(const std::string&)> log)
    : _file(std::move(file)), _log(std::move(log)) {
    // Needs no lock, as no other thread knows the object yet. A throw here means that no object is
    // made.
    if (!_file.empty())
        LoadIfChanged(true);
}

void GamesCatalogue::LoadIfChanged(bool throwOnError) {
    std::error_code error;
    // Taken before the text is read, so an edit landing in between shows up as a different time at
    // the next call. On failure it is the smallest possible time, which the catch block compares
    // like any other.
    const auto time = std::filesystem::last_write_time(_file, error);
    try {
        if (error)
            throw CatalogueError(_file.string() + ": the catalogue file is missing (" + error.message() +
                                 ")");
        // The null check forces the first load even if the file's time equals the default
        // _loadedTime. Only the catalogue's own time is compared, so a replaced icon is picked up
        // with the next change to that file.
        if (time == _loadedTime && !_contents.answer.is_null())
            return;
        std::ifstream in(_file);
        if (!in)
            throw CatalogueError(_file.string() + ": cannot read the catalogue");
        std::stringstream text;
        text << in.rdbuf();
        // For "data/games.json" the icons are looked for in "data/catalogue". Read throws before
        // the assignment, so a failure leaves _contents whole.
        _contents = Read(text.str(), _file.string(), _file.parent_path() / ICONS_FOLDER, UnixSeconds(time));
        _loadedTime = time;
    } catch (const CatalogueError& e) {
        if (throwOnError)
            throw;
        // Quiets a file that stays missing: the first failure stores the smallest time and logs,
        // later ones match it and stop here. Once the file is back, its time differs and it is
        // loaded.
        if (time == _loadedTime)
            return;
        _loadedTime = time; // report a bad edit once, keep serving the last good catalogue
        // A handler holds _lock during this call, so a slow log function delays other requests.
        if (_log)
            _log(std::string("[catalogue] keeping the last good catalogue: ") + e.what());
    }
}

// Both routes capture this object's address, so it must outlive their use by the server.
void GamesCatalogue::Register(httplib::Server& http) {
    http.Get(GAMES_PATH, [this](const httplib::Request&, httplib::Response& r) { Games(r); });
    http.Get(R"(/api/v1\.0/games/icons/(.*))",
             [this](const httplib::Request& q, httplib::Response& r) { IconFile(q.matches[1], r); });
}

void GamesCatalogue::Games(httplib::Response& response) {
    if (_file.empty()) {
        HttpJson::DatabaseError(response, 404,
                                "This server has no game catalogue (start it with --catalogue FILE)");
        return;
    }
    // _file does not change after construction, so the test above needs no lock; the answer does,
    // because another request's reload could replace it during Reply.
    std::lock_guard lock(_lock);
    LoadIfChanged(false);
    HttpJson::Reply(response, 200, _contents.answer);
}

void GamesCatalogue::IconFile(const std::string& name, httplib::Response& response) {
    if (!IsIconName(name)) {
        HttpJson::DatabaseError(response, 400,
                                "Not an icon name: icons are plain file names ending in .png or .svg");
        return;
    }
    std::lock_guard lock(_lock);
    if (!_file.empty())
        LoadIfChanged(false);
    // Without a catalogue the map is empty, so a well-formed name ends in the 404 below.
    const auto it = _contents.icons.find(name);
    if (it == _contents.icons.end()) {
        HttpJson::DatabaseError(response, 404, "No icon \"" + name + "\" in the catalogue");
        return;
    }
    response.status = 200;
    // A client may go on showing a replaced icon of the same name for up to an hour.
    response.set_header("Cache-Control", "public, max-age=3600");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(it->second.bytes, it->second.contentType);
}

} // namespace server
