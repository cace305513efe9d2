/*
 * Fetches the game catalogue and the icons over HTTP, keeps both in memory and hands them to
 * callbacks. Callers who ask for something already on its way join a waiting list instead of
 * sending a second request, and the answer serves the whole list. Everything lives in one shared
 * state that has no lock, and Reset starts it afresh while answers still under way are recognised
 * by their generation and dropped. Icon bytes are checked for size and format before they are
 * decoded into a texture.
 */
#include "game/more_games/GamesLoader.h"

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/io/Json.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Settings.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"

#include <map>
#include <utility>
#include <vector>

namespace Zorv::Tools::MoreGames {

namespace {

constexpr std::size_t kDefaultMaxIconBytes = 256 * 1024;
constexpr int kDefaultMaxIconSide = 1024;

struct PendingLoad {
    GamesLoader::DataCallback callback;
    GamesLoader::ErrorCallback error;
};

// The state behind all the static methods. Icons are kept by address until Reset, while
// ClearApiData drops the catalogue alone.
struct LoaderState {
    std::optional<APIGames> apidata;
    /// Callers waiting for the catalogue request in flight; empty when none runs.
    std::vector<PendingLoad> waiting;
    bool loading = false;
    std::map<std::string, std::shared_ptr<const std::string>> icons;
    // An entry here means a request for that address is running; its list holds the callers to
    // serve.
    std::map<std::string, std::vector<GamesLoader::BytesCallback>> iconsInFlight;
    int catalogueRequests = 0;
    int iconRequests = 0;
    /// Bumped by Reset, so answers of requests sent before it are dropped.
    int generation = 0;
};

LoaderState& State() {
    static LoaderState state;
    return state;
}

// The length tests turn down a bare scheme with nothing after it.
bool IsHttpAddress(std::string_view text) {
    return (text.starts_with("http://") && text.size() > 7) ||
           (text.starts_with("https://") && text.size() > 8);
}

bool IsPng(std::span<const std::uint8_t> data) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return data.size() >= 8 && std::equal(kSignature, kSignature + 8, data.begin());
}

// Looks for the tag within the first 1024 bytes, as an XML declaration or comments may come before
// it.
bool IsSvg(std::span<const std::uint8_t> data) {
    const std::string_view text(reinterpret_cast<const char*>(data.data()),
                                std::min<std::size_t>(data.size(), 1024));
    return text.find("<svg") != std::string_view::npos;
}

// Reads four bytes with the highest first: 00 00 01 00 gives 256. The caller makes sure that at +
// 3 is inside the data.
std::uint32_t BigEndian32(std::span<const std::uint8_t> data, std::size_t at) {
    return (std::uint32_t{data[at]} << 24) | (std::uint32_t{data[at + 1]} << 16) |
           (std::uint32_t{data[at + 2]} << 8) | std::uint32_t{data[at + 3]};
}

// Null games means failure and sends the error to each caller. The list is taken by value, so a
// callback that queues a new request does not change the list being walked.
void Finish(std::vector<PendingLoad> waiting, const APIGames* games, const std::string& error) {
    for (auto& w : waiting) {
        if (games != nullptr) {
            if (w.callback)
                w.callback(*games, true);
        } else if (w.error) {
            w.error(error);
        }
    }
}

} // namespace

// An empty result means there is no service to ask: the game is offline or the setting holds no
// http(s) address. The value "cloud", also the default, stands for the cloud's own host setting.
std::string GamesLoader::ROOT_LINK() {
    if (engine::Network::isOffline())
        return {};
    std::string root = engine::Settings::GetString("catalogue.host", "cloud");
    if (root == "cloud")
        root = engine::Settings::GetString("cloud.host");
    if (!IsHttpAddress(root))
        return {};
    // Trailing slashes go because GetIconUrl puts its own slash between root and path.
    while (root.ends_with('/'))
        root.pop_back();
    return root;
}

std::string GamesLoader::GAMES_LINK() {
    const std::string root = ROOT_LINK();
    return root.empty() ? std::string() : root + GAMES_PATH;
}

const std::optional<APIGames>& GamesLoader::apidata() { return State().apidata; }

void GamesLoader::ClearApiData() { State().apidata.reset(); }

// Replaces the stored catalogue, and drops the old one even when the new text is refused. The
// returned pointer refers to the shared state, so it holds only until the next parse, ClearApiData
// or Reset.
const APIGames* GamesLoader::ParseApiData(std::string_view json, std::string* why) {
    LoaderState& state = State();
    state.apidata.reset();
    const auto fail = [why](std::string reason) -> const APIGames* {
        if (why != nullptr)
            *why = std::move(reason);
        return nullptr;
    };
    // An object without a games list (an error page's JSON, say) is no catalogue either.
    auto parsed = engine::ParseJson(json);
    if (!parsed.ok())
        return fail("the answer is not JSON (" + parsed.error() + ")");
    if (!parsed.value().is_object() || !parsed.value().contains("games"))
        return fail("the answer is not a catalogue (a JSON object with a \"games\" list)");
    auto games = engine::JsonUtility::FromJson<APIGames>(json);
    if (!games.ok())
        return fail("the answer is not a catalogue: " + games.error());
    state.apidata = std::move(games.value());
    return &*state.apidata;
}

void GamesLoader::LoadGamesData(DataCallback callback, ErrorCallback error) {
    LoaderState& state = State();
    // A stored catalogue without games does not count as loaded, so the next call asks the service
    // again.
    if (state.apidata && !state.apidata->games.empty()) {
        if (callback)
            callback(*state.apidata, false);
        return;
    }
    // Queued before the loading test, so a caller who arrives during a request is served by its
    // answer.
    state.waiting.push_back({std::move(callback), std::move(error)});
    if (state.loading)
        return;
    const std::string url = GAMES_LINK();
    if (url.empty()) {
        const std::string why =
            engine::Network::isOffline()
                ? "the game is offline"
                : "no catalogue host (the setting catalogue.host, or the cloud's host, is "
                  "not an http(s) address)";
        // The shared list is emptied before the callbacks run, so a caller is answered once even
        // if a callback asks again.
        Finish(std::exchange(state.waiting, {}), nullptr, why);
        return;
    }
    state.loading = true;
    ++state.catalogueRequests;
    auto request = engine::WebRequest::Get(url);
    const int generation = state.generation;
    request->Send(nullptr, [generation](engine::WebRequest& done) {
        LoaderState& s = State();
        // Reset has run since this request was sent, and the flag and list now belong to newer
        // calls.
        if (generation != s.generation)
            return;
        // Cleared before the callbacks, so one of them can start a new request at once.
        s.loading = false;
        std::vector<PendingLoad> waiting = std::exchange(s.waiting, {});
        if (done.isHttpError() || done.isNetworkError()) {
            Finish(std::move(waiting), nullptr, done.error());
            return;
        }
        std::string why;
        const APIGames* games = ParseApiData(done.text(), &why);
        Finish(std::move(waiting), games, why);
    });
}

// A setting of zero or less falls back to the default instead of refusing every icon.
std::size_t GamesLoader::maxIconBytes() {
    const int bytes =
        engine::Settings::GetInt("catalogue.maxIconBytes", static_cast<int>(kDefaultMaxIconBytes));
    return bytes > 0 ? static_cast<std::size_t>(bytes) : kDefaultMaxIconBytes;
}

int GamesLoader::maxIconSide() {
    const int side = engine::Settings::GetInt("catalogue.maxIconSide", kDefaultMaxIconSide);
    return side > 0 ? side : kDefaultMaxIconSide;
}

// Calls back at once for a kept icon, and otherwise when the download is answered. Null bytes mean
// failure, with the reason in the error.
void GamesLoader::LoadImageData(const std::string& url, BytesCallback done) {
    LoaderState& state = State();
    if (const auto it = state.icons.find(url); it != state.icons.end()) {
        if (done)
            done(it->second, {});
        return;
    }
    auto& waiting = state.iconsInFlight[url];
    waiting.push_back(std::move(done));
    // The first caller makes the list one long and sends the request; later ones only join. An
    // empty callback is queued too, since the list's length is what marks the request as running.
    if (waiting.size() > 1)
        return;
    ++state.iconRequests;
    engine::WebRequestOptions options;
    options.url = url;
    options.maxResponseBytes = maxIconBytes();
    auto request = engine::WebRequest::Create(std::move(options));
    const int generation = state.generation;
    request->Send(nullptr, [url, generation](engine::WebRequest& answer) {
        LoaderState& s = State();
        if (generation != s.generation)
            return;
        // Taken out before the callbacks run: one that asks for the same address then finds the
        // kept bytes or, after a failure, starts a new request.
        auto node = s.iconsInFlight.extract(url);
        std::shared_ptr<const std::string> bytes;
        std::string error = answer.error();
        if (!answer.isHttpError() && !answer.isNetworkError()) {
            bytes = std::make_shared<const std::string>(answer.text());
            // Only successes are kept, so a failed address is tried again on the next call.
            s.icons[url] = bytes;
        } else if (error.starts_with("Response larger than")) {
            error = "the icon is larger than " + std::to_string(maxIconBytes()) + " bytes";
        }
        if (node.empty())
            return;
        for (auto& callback : node.mapped())
            if (callback)
                callback(bytes, error);
    });
}

// Returns null and writes the reason to why on failure; on success why is left as it was.
std::shared_ptr<engine::Texture> GamesLoader::ConvertToTexture(std::span<const std::uint8_t> data,
                                                               const std::string& name, std::string& why) {
    // Checked here as well as in the download, because the bytes can also be handed in directly.
    if (data.size() > maxIconBytes()) {
        why = "the icon is larger than " + std::to_string(maxIconBytes()) + " bytes";
        return nullptr;
    }
    if (IsPng(data)) {
        // The header's size, before decoding: a small file can unpack into a huge picture.
        if (data.size() < 24) {
            why = "the PNG picture is cut short";
            return nullptr;
        }
        const std::uint32_t width = BigEndian32(data, 16);
        const std::uint32_t height = BigEndian32(data, 20);
        const auto side = static_cast<std::uint32_t>(maxIconSide());
        // The limit itself is allowed: with the default, 1024 x 1024 passes and 1025 x 10 is
        // refused.
        if (width > side || height > side) {
            why = "the PNG picture is " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels, more than " + std::to_string(side) + " a side";
            return nullptr;
        }
    } else if (!IsSvg(data)) {
        why = "the icon is neither a PNG nor an SVG picture";
        return nullptr;
    }
    auto texture = engine::Texture::LoadFromBytes(data, name);
    if (texture == nullptr || texture->isPlaceholder()) {
        why = texture != nullptr ? texture->error() : "the picture cannot be decoded";
        return nullptr;
    }
    return texture;
}

// Calls done in either case, with a null texture when the download or the conversion failed.
void GamesLoader::LoadImage(const std::string& url, TextureCallback done) {
    LoadImageData(url, [url, done = std::move(done)](std::shared_ptr<const std::string> bytes,
                                                     const std::string& error) {
        // Starts as the download's error, which stays the logged reason when there are no bytes to
        // convert.
        std::string why = error;
        std::shared_ptr<engine::Texture> texture;
        if (bytes != nullptr)
            texture = ConvertToTexture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()},
                                       url, why);
        if (texture == nullptr)
            engine::Log::Warning(std::string(LOG_TAG) + "the icon " + url + " stays empty: " + why);
        if (done)
            done(std::move(texture));
    });
}

void GamesLoader::LoadImage(const std::string& url, const engine::Ref<engine::RawImage>& rawImage) {
    if (rawImage) {
        // Fully transparent until the texture arrives, as an image without one would show as a
        // plain white box; after a failure it stays that way.
        rawImage->SetColor({1.0f, 1.0f, 1.0f, 0.0f});
        rawImage->SetTexture(nullptr);
    }
    LoadImage(url, [rawImage](std::shared_ptr<engine::Texture> texture) {
        // Tested again because the image may be gone by the time the answer comes.
        if (!rawImage || texture == nullptr)
            return;
        rawImage->SetTexture(std::move(texture));
        rawImage->SetColor(engine::Color::white());
    });
}

// Cuts the prefix of a data address: "data:image/png;base64,AAAA" gives "AAAA", and text without a
// comma comes back whole.
std::string GamesLoader::TrimMetaData(std::string_view jsonBase64) {
    const std::size_t comma = jsonBase64.find(',');
    return comma == std::string_view::npos ? std::string(jsonBase64)
                                           : std::string(jsonBase64.substr(comma + 1));
}

int GamesLoader::catalogueRequests() { return State().catalogueRequests; }
int GamesLoader::iconRequests() { return State().iconRequests; }

void GamesLoader::Reset() {
    LoaderState& state = State();
    // Carried over the wipe: a fresh state starts at 0 again, and an old request's number could
    // then match it.
    const int generation = state.generation + 1;
    state = LoaderState{};
    state.generation = generation;
}

} // namespace Zorv::Tools::MoreGames
