#pragma once

#include "game/more_games/APIGames.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class RawImage;
class Texture;
template <class T> class Ref;
} // namespace engine

namespace Zorv::Tools::MoreGames {

/// Downloads the maker's game catalogue once per application run and keeps it (`apidata`), and
/// downloads the icons it names (kept by address, so a second visit of the screen asks for
/// nothing). The catalogue host is the setting "catalogue.host": an http(s) address, or "cloud"
/// for the game's cloud (the embedded pawbolt-server by default). Icons are at most
/// "catalogue.maxIconBytes" bytes and "catalogue.maxIconSide" pixels a side, and only PNG and SVG
/// pictures are shown; any other stays transparent with a logged reason. Main thread only; the
/// callbacks run on the main thread, never inside the call that asked, except for a cached answer.
class GamesLoader {
public:
    static constexpr const char* GAMES_PATH = "/api/v1.0/games";
    static constexpr const char* LOG_TAG = "[MORE GAMES] ";

    using DataCallback = std::function<void(const APIGames& games, bool isNew)>;
    using ErrorCallback = std::function<void(const std::string& error)>;
    /// The bytes of a downloaded picture, or null with the reason.
    using BytesCallback =
        std::function<void(std::shared_ptr<const std::string> bytes, const std::string& error)>;
    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture> texture)>;

    /// The catalogue service's root address ("http://127.0.0.1:PORT"), empty when there is none
    /// (offline, or the setting is not an http(s) address).
    static std::string ROOT_LINK();
    /// ROOT_LINK followed by GAMES_PATH; empty without a root.
    static std::string GAMES_LINK();

    /// The cached catalogue: `callback(apidata, false)` at once when it holds a game; otherwise a
    /// GET of GAMES_LINK, then `callback(catalogue, true)`, or `error(text)` on an HTTP or network
    /// error, without a host, or when the answer is not a catalogue. Calls made while the request
    /// runs share it. Either function may be empty.
    static void LoadGamesData(DataCallback callback, ErrorCallback error);
    /// Parses the text into `apidata` (cleared first, so it stays none when parsing fails) and
    /// returns it; null with the reason in `why` when the text is not a catalogue object.
    static const APIGames* ParseApiData(std::string_view json, std::string* why = nullptr);
    static const std::optional<APIGames>& apidata();
    static void ClearApiData();

    /// Downloads a picture (at most the icon size limit); the same address in flight is asked
    /// once, and a downloaded one is answered from memory.
    static void LoadImageData(const std::string& url, BytesCallback done);
    /// A texture of the picture at `url`, or null (logged) when it cannot be had or shown.
    static void LoadImage(const std::string& url, TextureCallback done);
    /// Makes `rawImage` transparent, then shows the picture in it (opaque white) if it still
    /// exists when the picture arrives.
    static void LoadImage(const std::string& url, const engine::Ref<engine::RawImage>& rawImage);
    /// A texture of PNG or SVG bytes within the limits; null with the reason in `why`.
    static std::shared_ptr<engine::Texture> ConvertToTexture(std::span<const std::uint8_t> data,
                                                             const std::string& name, std::string& why);
    /// The text after the first comma (a data-address prefix such as "data:image/png;base64,").
    static std::string TrimMetaData(std::string_view jsonBase64);

    static std::size_t maxIconBytes();
    static int maxIconSide();
    /// Requests sent since the start (or Reset): the catalogue's and the icons'.
    static int catalogueRequests();
    static int iconRequests();
    /// Forgets the catalogue, the icons and the counts (tests).
    static void Reset();
};

} // namespace Zorv::Tools::MoreGames
