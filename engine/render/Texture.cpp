#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/render/Graphics.h"
#include "engine/render/PictureMemory.h"
#include "engine/render/SoftwareDrawCache.h"
#include "engine/render/SoftwareRasteriser.h"
#include "engine/render/SvgSize.h"
#include "engine/tasks/ParallelFor.h"
#include "engine/tasks/WorkerPool.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

/// A big SVG picture drawn in software, made in tiles: the frame that first draws it makes the
/// tiles it shows (and a margin around them), the compute pool makes the others in the
/// background, nearest to the shown part first; a draw that reaches a tile not made yet makes it
/// at once. Shared between the texture and that background work, which only touches this.
struct TiledRaster {
    std::vector<std::uint8_t> svg; // the document (the texture may go away meanwhile)
    int width = 0;                 // the raster's size
    int height = 0;
    std::vector<PixelRect> tiles;
    std::vector<std::size_t> order; // the tiles left for the background, in the order to make them
    std::unique_ptr<std::atomic<bool>[]> claimed; // taken by a thread that makes it
    std::atomic<std::size_t> next{0};             // the background's place in `order`
    std::atomic<bool> cancelled{false};           // the raster was replaced or the texture went away
    std::mutex mutex;
    std::condition_variable madeOne;
    std::vector<std::pair<std::size_t, SoftwareImage>> finished; // made, not yet copied in
    bool failed = false; // a tile could not be made: the texture makes the whole picture instead
};

} // namespace

struct Texture::Impl {
    // The current raster, ARGB8888. For an SVG drawn in software only the premultiplied copy is
    // kept once made (the document makes this again if a pixel read or a device texture needs it).
    SDL_Surface* surface = nullptr;
    int rasterWidth = 0; // the raster's size, also while only the premultiplied copy holds it
    int rasterHeight = 0;
    SDL_Texture* device = nullptr;
    SDL_Renderer* deviceOwner = nullptr;
    bool dirty = true;
    std::vector<std::uint8_t> svg; // the source of a vector texture, kept for re-rasterising
    float scale = 1.0f;
    float frameMax = 0.0f; // largest draw scale noted this frame
    int lowFrames = 0;     // frames in a row drawn far smaller than the raster
    std::size_t registryIndex = 0;
    // The software path's copy of the raster (premultiplied) and its resampled pictures.
    SoftwareImage soft{&PictureMemory::Resource()};
    bool softDirty = true;
    std::uint64_t generation = 1;
    SoftwareDrawCache drawCache;
    // The tiles of a picture made in parts (see TiledRaster); empty once every tile is in.
    std::shared_ptr<TiledRaster> tiled;
    std::vector<std::uint8_t> tilePresent;
    std::size_t tilesMissing = 0;
    // The part of the texture the measuring pass saw drawn this frame, logical pixels; empty when
    // nothing (x1 <= x0).
    float shownX0 = 0.0f, shownY0 = 0.0f, shownX1 = 0.0f, shownY1 = 0.0f;

    void DropTiles() {
        if (tiled != nullptr)
            tiled->cancelled = true;
        tiled.reset();
        tilePresent.clear();
        tilesMissing = 0;
    }
    // Rasterised ahead of its first draw, at a guessed size; it counts as without a raster until
    // that draw.
    bool madeAhead = false;
    // In a batch of first rasters being made while the main thread goes on (BeginFirstDrawn).
    bool firstPending = false;
    // The look ahead noted this frame a largest size the picture will be drawn at: what it makes
    // for it is the raster the draws keep, not a guess.
    bool largestNoted = false;

    ~Impl() {
        DropTiles();
        if (device != nullptr)
            SDL_DestroyTexture(device);
        if (surface != nullptr)
            SDL_FreeSurface(surface);
    }
    void SetSurface(SDL_Surface* s) {
        DropTiles();
        if (surface != nullptr)
            SDL_FreeSurface(surface);
        surface = s;
        rasterWidth = s != nullptr ? s->w : 0;
        rasterHeight = s != nullptr ? s->h : 0;
        dirty = true;
        softDirty = true;
        ++generation;
    }
};

namespace {

constexpr int kMaxRasterSide = 4096;
constexpr int kPlaceholderSize = 64;
constexpr int kPlaceholderCheck = 8;
constexpr float kUpscaleAt = 1.1f;   // re-rasterise at once when drawn 10 % larger than the raster
constexpr float kDownscaleAt = 0.5f; // ... and when drawn at less than half for a while
constexpr int kDownscaleFrames = 30;
// Rasters made ahead of their first draw stay below this many pixels (16 MB): the backdrops
// are made ahead, a full-screen dimmer stretched to the largest raster is not.
constexpr std::int64_t kAheadMostPixels = std::int64_t{4} << 20;

// Vector textures made since the render module last looked for first rasters to make at once.
bool g_newVectorTextures = false;
bool g_notingFirstRastersOnly = false;
// Pictures of more than one and a half times this many pixels are rasterised in bands of about
// this size, on several threads.
constexpr std::int64_t kBandPixels = std::int64_t{1} << 20;
constexpr int kMostBands = 8;
// Pictures drawn in software of at least this many pixels are made in parts: the first frame
// makes only the part it shows, at most this many threads of the compute pool make the rest in
// the background, so that the frames go on beside them.
constexpr std::int64_t kTiledPixels = kBandPixels * 3 / 2;
constexpr std::size_t kBackgroundThreads = 2;
/// Tiled rasters whose first frame made the shown part: the pool starts on the rest when the next
/// frame begins, so that the first one (and its screenshot) has the machine to itself.
std::vector<std::weak_ptr<TiledRaster>>& WaitingForBackground() {
    static std::vector<std::weak_ptr<TiledRaster>> waiting;
    return waiting;
}

/// Cuts a raster into the rows shown (clamped to it) and the rows above and below them, each in
/// bands of at most a million pixels (half that for the shown rows, which the frame waits for).
/// Whole rows, as the bands of a picture made at once: a block moved sideways comes out of the
/// rasteriser anti-aliased differently on slanted edges (up to 5 levels, more after resampling).
/// Big pieces: every rasterisation parses and flattens the whole document again, so a grid of
/// small tiles would cost several times the pixels it saves.
std::vector<PixelRect> CutAround(int width, int height, PixelRect shown) {
    const int x0 = 0, x1 = width;
    const int y0 = std::clamp(shown.y, 0, height), y1 = std::clamp(shown.y + shown.h, y0, height);
    std::vector<PixelRect> tiles;
    auto add = [&](int left, int top, int right, int bottom, std::int64_t most = kBandPixels) {
        if (right <= left || bottom <= top)
            return;
        const std::int64_t pixels = static_cast<std::int64_t>(right - left) * (bottom - top);
        const int bands = static_cast<int>(
            std::clamp<std::int64_t>((pixels + most - 1) / most, 1, std::min(kMostBands, bottom - top)));
        for (int b = 0; b < bands; ++b) {
            const int begin = top + (bottom - top) * b / bands, end = top + (bottom - top) * (b + 1) / bands;
            tiles.push_back({left, begin, right - left, end - begin});
        }
    };
    add(x0, y0, x1, y1, kBandPixels / 2); // the shown rows first
    add(x0, 0, x1, y0);
    add(x0, y1, x1, height);
    return tiles;
}

bool Touches(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::vector<Texture*>& Registry() {
    static std::vector<Texture*> all;
    return all;
}

std::unordered_map<std::string, std::shared_ptr<Texture>>& Cache() {
    // The registry must outlive the cache: textures still cached at exit unregister themselves
    // when the cache is destroyed, so make the registry first (statics die in reverse order).
    Registry();
    static std::unordered_map<std::string, std::shared_ptr<Texture>> cache;
    return cache;
}

/// Rounds a scale up to a quarter of an octave, so that small changes reuse a raster.
float Bucket(float scale) { return std::exp2(std::ceil(std::log2(scale) * 4.0f) / 4.0f); }

SDL_Surface* ToArgb(SDL_Surface* decoded) {
    if (decoded == nullptr)
        return nullptr;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    return converted;
}

SDL_Surface* RasteriseSvg(std::string_view svg, int width) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (rw == nullptr)
        return nullptr;
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, width, 0);
    SDL_RWclose(rw);
    return ToArgb(s);
}

SDL_Surface* RasteriseSvg(const std::vector<std::uint8_t>& svg, int width) {
    return RasteriseSvg(std::string_view(reinterpret_cast<const char*>(svg.data()), svg.size()), width);
}

/// An SVG document to rasterise at a width.
struct RasterRequest {
    const std::vector<std::uint8_t>* svg;
    int width;
    /// When set, only these blocks of the raster, `height` high, are made (premultiplied, one
    /// image each).
    const std::vector<PixelRect>* tiles = nullptr;
    int height = 0;
    /// With tiles, drawing in software: the tiles are stored into the whole premultiplied
    /// picture, made here with the other rows cleared, instead of into images of their own.
    bool canvas = false;
};

/// A raster made by RasteriseTogether, with its premultiplied copy when one was asked for.
struct MadeRaster {
    SDL_Surface* surface = nullptr; // nullptr when it failed
    SoftwareImage premultiplied{&PictureMemory::Resource()};
    bool hasPremultiplied = false;
    std::vector<SoftwareImage> tiles; // the blocks asked for, in their order
    bool tilesFailed = false;
};

/// The straight raster of the rows tile.y..tile.y+tile.h-1 (the whole width) of the picture
/// `svg` rasterised `rasterWidth` x `rasterHeight`, or nullptr when the document cannot be cut
/// into bands or the rasteriser did not give the rows as expected; `first` is the surface's row
/// that holds row tile.y. The band is drawn with a few rows more above and below, which the
/// caller drops: where a band starts, the rasteriser's anti-aliasing of the edges crossing it
/// differs a little from inside the picture.
SDL_Surface* RasteriseRows(std::string_view svg, int rasterWidth, int rasterHeight, PixelRect tile,
                           int& first) {
    constexpr int kOverlap = 4;
    // A row more than needed below: the rasteriser may round the height of what it makes down.
    const int y0 = std::max(0, tile.y - kOverlap),
              y1 = std::min(rasterHeight, tile.y + tile.h + kOverlap) + 1;
    const std::optional<std::string> doc = SvgSize::Band(svg, rasterWidth, y0, y1);
    if (!doc || tile.x != 0 || tile.w != rasterWidth)
        return nullptr;
    SDL_Surface* s = RasteriseSvg(*doc, rasterWidth);
    if (s != nullptr && (s->w != rasterWidth || s->h < tile.y + tile.h - y0)) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    first = tile.y - y0;
    return s;
}

/// Those rows premultiplied into `out`; false when RasteriseRows gave none.
bool MakeTile(std::string_view svg, int rasterWidth, int rasterHeight, PixelRect tile, SoftwareImage& out) {
    int first = 0;
    SDL_Surface* s = RasteriseRows(svg, rasterWidth, rasterHeight, tile, first);
    if (s == nullptr)
        return false;
    out.Reset(tile.w, tile.h);
    out.StoreStraight(0, 0, tile.w, tile.h, static_cast<const std::uint8_t*>(s->pixels) + first * s->pitch,
                      s->pitch);
    SDL_FreeSurface(s);
    return true;
}

/// The background's share of a tiled raster: makes the next tile in order that nobody has taken,
/// hands it over to the main thread, and queues itself again for the one after. One tile per
/// task, so that a pool that stops (the program ends) drops the rest instead of waiting for them.
void MakeTilesInBackground(std::shared_ptr<TiledRaster> t) {
    const std::string_view svg(reinterpret_cast<const char*>(t->svg.data()), t->svg.size());
    while (!t->cancelled) {
        const std::size_t i = t->next.fetch_add(1);
        if (i >= t->order.size())
            return;
        const std::size_t k = t->order[i];
        if (t->claimed[k].exchange(true))
            continue;
        SoftwareImage image{&PictureMemory::Resource()};
        const bool ok = MakeTile(svg, t->width, t->height, t->tiles[k], image);
        {
            std::lock_guard lock(t->mutex);
            if (ok)
                t->finished.emplace_back(k, std::move(image));
            else
                t->failed = true;
        }
        t->madeOne.notify_all();
        WorkerPool::Compute().Submit([t] { MakeTilesInBackground(t); });
        return;
    }
}

/// Rasterises the documents together on the compute pool and this thread. A big picture is cut
/// into bands of about a million pixels that are rasterised side by side, so that it does not
/// keep the others (or the frame) waiting (never smaller ones: where a band begins moves where
/// the rasteriser starts stepping the edges that cross it, and bands of a quarter of that made
/// the long slanted roofs of the street pictures come out up to 27 levels apart). Drawing in software
/// (`premultiply`) the premultiplied picture is allocated unset first (no page of it touched), each band,
/// made with a few rows to spare above and below as MakeTile does, stores its rows into it, and the rows no
/// band makes (those of a picture made in parts that the frame does not show) are cleared by pieces of their
/// own: first touching a page of fresh memory costs about as much as rasterising into it, so it is spread
/// over the threads too. Parsing and rasterising touch only a piece's own bytes and rows.
std::vector<MadeRaster> RasteriseTogether(const std::vector<RasterRequest>& requests, bool premultiply) {
    struct Piece {
        std::size_t request;
        std::string band; // the band's document (a straight raster's bands); empty otherwise
        int rowBegin = 0;
        int rows = 0;
        std::int64_t pixels = 0;
        bool failed = false;
        int tile = -1;      // a block of a request with tiles (without a canvas: made apart)
        bool clear = false; // clears rows of the request's premultiplied picture
    };
    std::vector<MadeRaster> made(requests.size());
    // A request whose bands store into its premultiplied picture: that picture's height (0: none).
    std::vector<int> canvasHeight(requests.size(), 0);
    std::vector<std::vector<PixelRect>> bands(requests.size());
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::vector<std::uint8_t>& svg = *requests[i].svg;
        const std::string_view text(reinterpret_cast<const char*>(svg.data()), svg.size());
        const int width = requests[i].width;
        if (requests[i].tiles != nullptr) {
            bands[i] = *requests[i].tiles;
            if (requests[i].canvas)
                canvasHeight[i] = requests[i].height;
            else
                for (std::size_t k = 0; k < bands[i].size(); ++k)
                    made[i].tiles.emplace_back(&PictureMemory::Resource());
        } else {
            const Result<std::optional<SvgSize>> size = SvgSize::Read(text);
            const int height = size.ok() && size.value() ? size.value()->RasterHeight(width) : 0;
            const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
            const int count = static_cast<int>(std::clamp<std::int64_t>(
                (pixels + kBandPixels / 2) / kBandPixels, 1, std::min(kMostBands, std::max(1, height))));
            if (count > 1 && premultiply && SvgSize::Band(text, width, 0, 1)) {
                for (int b = 0; b < count; ++b) {
                    const int begin = height * b / count, end = height * (b + 1) / count;
                    bands[i].push_back({0, begin, width, end - begin});
                }
                canvasHeight[i] = height;
            } else if (count > 1 && !premultiply) {
                // The bands of a straight raster go into one surface.
                std::vector<Piece> cut;
                for (int b = 0; b < count; ++b) {
                    const int begin = height * b / count, end = height * (b + 1) / count;
                    std::optional<std::string> band = SvgSize::Band(text, width, begin, end);
                    if (!band) {
                        cut.clear();
                        break;
                    }
                    cut.push_back({i, std::move(*band), begin, end - begin,
                                   static_cast<std::int64_t>(width) * (end - begin)});
                }
                if (!cut.empty())
                    made[i].surface =
                        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
                if (!cut.empty() && made[i].surface != nullptr) {
                    std::move(cut.begin(), cut.end(), std::back_inserter(pieces));
                    continue;
                }
            }
            if (bands[i].empty()) {
                pieces.push_back({i, {}, 0, 0, pixels});
                continue;
            }
        }
        for (std::size_t k = 0; k < bands[i].size(); ++k)
            pieces.push_back({i,
                              {},
                              bands[i][k].y,
                              bands[i][k].h,
                              static_cast<std::int64_t>(bands[i][k].w) * bands[i][k].h,
                              false,
                              static_cast<int>(k)});
        if (canvasHeight[i] == 0)
            continue;
        made[i].premultiplied.ResetUnset(width, canvasHeight[i]);
        // The rows between the bands (sorted by row), in pieces of at most a million pixels,
        // counted an eighth as big as bands: clearing is that much cheaper than rasterising.
        std::vector<PixelRect> sorted = bands[i];
        std::sort(sorted.begin(), sorted.end(),
                  [](const PixelRect& a, const PixelRect& b) { return a.y < b.y; });
        int row = 0;
        sorted.push_back({0, canvasHeight[i], width, 0});
        for (const PixelRect& band : sorted) {
            const int step = std::max(1, static_cast<int>(kBandPixels / std::max(1, width)));
            for (int y = row; y < band.y; y += step) {
                const int rows = std::min(step, band.y - y);
                pieces.push_back(
                    {i, {}, y, rows, static_cast<std::int64_t>(width) * rows / 8, false, -1, true});
            }
            row = std::max(row, band.y + band.h);
        }
    }
    // Big pieces first, so that the last one to start is a small one.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return a.pixels > b.pixels; });
    ParallelFor(WorkerPool::Compute(), pieces.size(), pieces.size(), [&](std::size_t k) {
        Piece& p = pieces[k];
        const RasterRequest& r = requests[p.request];
        MadeRaster& out = made[p.request];
        const std::string_view text(reinterpret_cast<const char*>(r.svg->data()), r.svg->size());
        if (p.clear) {
            std::fill_n(out.premultiplied.pixels.data() + static_cast<std::size_t>(p.rowBegin) * r.width,
                        static_cast<std::size_t>(p.rows) * r.width, 0u);
            return;
        }
        if (p.tile >= 0) {
            const auto t = static_cast<std::size_t>(p.tile);
            const int height = canvasHeight[p.request] > 0 ? canvasHeight[p.request] : r.height;
            if (canvasHeight[p.request] == 0) {
                p.failed = !MakeTile(text, r.width, height, bands[p.request][t], out.tiles[t]);
                return;
            }
            int first = 0;
            SDL_Surface* s = RasteriseRows(text, r.width, height, bands[p.request][t], first);
            p.failed = s == nullptr;
            if (s != nullptr) {
                out.premultiplied.StoreStraight(
                    0, p.rowBegin, r.width, p.rows,
                    static_cast<const std::uint8_t*>(s->pixels) + first * s->pitch, s->pitch);
                SDL_FreeSurface(s);
            }
            return;
        }
        if (p.band.empty()) {
            SDL_Surface* whole = RasteriseSvg(*r.svg, r.width);
            if (premultiply && whole != nullptr) {
                out.premultiplied.Reset(whole->w, whole->h);
                out.premultiplied.StoreStraight(0, 0, whole->w, whole->h, whole->pixels, whole->pitch);
                SDL_FreeSurface(whole);
            } else {
                out.surface = whole;
                p.failed = whole == nullptr;
            }
            return;
        }
        SDL_Surface* band = RasteriseSvg(p.band, r.width);
        const int width = out.surface->w;
        p.failed = band == nullptr || band->w != width || band->h < p.rows;
        if (!p.failed)
            for (int y = 0; y < p.rows; ++y)
                std::memcpy(static_cast<std::uint8_t*>(out.surface->pixels) +
                                (p.rowBegin + y) * out.surface->pitch,
                            static_cast<const std::uint8_t*>(band->pixels) + y * band->pitch,
                            static_cast<std::size_t>(width) * 4);
        if (band != nullptr)
            SDL_FreeSurface(band);
    });
    std::vector<bool> failed(requests.size(), false);
    for (const Piece& p : pieces)
        failed[p.request] = failed[p.request] || p.failed;
    for (std::size_t i = 0; i < made.size(); ++i) {
        MadeRaster& out = made[i];
        if (requests[i].tiles != nullptr) {
            out.tilesFailed = failed[i];
            continue;
        }
        if (failed[i]) {
            // A piece the rasteriser did not make as expected: the whole picture in one go, once
            // more (its premultiplied copy is made when it is first drawn); nullptr again means
            // the document cannot be drawn.
            if (out.surface != nullptr)
                SDL_FreeSurface(out.surface);
            out.surface = RasteriseSvg(*requests[i].svg, requests[i].width);
            out.premultiplied.Release();
        }
        out.hasPremultiplied = premultiply && !failed[i] && out.premultiplied.width > 0;
    }
    return made;
}

/// Whether the engine draws in software now (the premultiplied copy is all a picture needs).
bool DrawsInSoftware() { return Graphics::surface() != nullptr && Graphics::device() == nullptr; }

bool LooksLikeSvg(std::span<const std::uint8_t> bytes) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (rw == nullptr)
        return false;
    const bool svg = IMG_isSVG(rw) != 0;
    SDL_RWclose(rw);
    return svg;
}

std::uint32_t* Row(SDL_Surface* s, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
}

} // namespace

Texture::Texture() : _impl(std::make_unique<Impl>()) {
    _impl->registryIndex = Registry().size();
    Registry().push_back(this);
}

Texture::~Texture() {
    auto& all = Registry();
    const std::size_t i = _impl->registryIndex;
    all[i] = all.back();
    all[i]->_impl->registryIndex = i;
    all.pop_back();
}

std::shared_ptr<Texture> Texture::Make(Kind kind, std::string name) {
    std::shared_ptr<Texture> t(new Texture());
    t->_kind = kind;
    t->_name = std::move(name);
    return t;
}

void Texture::BecomePlaceholder(std::string error) {
    _kind = Kind::Placeholder;
    _error = std::move(error);
    _impl->svg.clear();
    _impl->scale = 1.0f;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, kPlaceholderSize, kPlaceholderSize, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s != nullptr) {
        for (int y = 0; y < s->h; ++y) {
            std::uint32_t* row = Row(s, y);
            for (int x = 0; x < s->w; ++x) {
                const bool odd = ((x / kPlaceholderCheck) + (y / kPlaceholderCheck)) % 2 != 0;
                row[x] =
                    odd ? SDL_MapRGBA(s->format, 255, 0, 255, 255) : SDL_MapRGBA(s->format, 60, 60, 60, 255);
            }
        }
    }
    _impl->SetSurface(s);
    _width = _height = kPlaceholderSize;
}

std::shared_ptr<Texture> Texture::Placeholder() {
    static std::weak_ptr<Texture> shared;
    if (auto t = shared.lock())
        return t;
    auto t = Make(Kind::Placeholder, "placeholder");
    t->BecomePlaceholder("placeholder");
    shared = t;
    return t;
}

std::shared_ptr<Texture> Texture::LoadFromBytes(std::span<const std::uint8_t> bytes,
                                                const std::string& name) {
    auto t = Make(Kind::Bitmap, name);
    if (bytes.empty()) {
        t->BecomePlaceholder("texture '" + name + "': no bytes to decode");
        Log::Error(t->_error);
        return t;
    }
    const bool svg = LooksLikeSvg(bytes) || (name.size() > 4 && name.ends_with(".svg"));
    if (svg) {
        // A document cut short (an interrupted download) is refused before parsing: the SVG
        // parser does not clean up after every malformed input.
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (text.find("</svg>") == std::string_view::npos) {
            t->BecomePlaceholder("texture '" + name +
                                 "': the SVG document is incomplete (no closing </svg>)");
            Log::Error(t->_error);
            return t;
        }
        // The size comes from the root element: the picture is rasterised when it is first
        // drawn, at the size it is drawn at (never in a run that draws nothing).
        const Result<std::optional<SvgSize>> size = SvgSize::Read(text);
        if (!size.ok()) {
            t->BecomePlaceholder("texture '" + name + "': not a usable SVG document (" + size.error() + ")");
            Log::Error(t->_error);
            return t;
        }
        t->_impl->svg.assign(bytes.begin(), bytes.end());
        if (size.value()) {
            t->_kind = Kind::Vector;
            t->_width = size.value()->width;
            t->_height = size.value()->height;
            g_newVectorTextures = true;
            return t;
        }
        // No width, height or viewBox: only the shapes tell the size, so rasterise now.
        SDL_Surface* s = RasteriseSvg(t->_impl->svg, 0);
        if (s == nullptr || s->w <= 0 || s->h <= 0) {
            if (s != nullptr)
                SDL_FreeSurface(s);
            t->BecomePlaceholder("texture '" + name + "': not a valid SVG picture (" + IMG_GetError() + ")");
            Log::Error(t->_error);
            return t;
        }
        t->_kind = Kind::Vector;
        t->_width = s->w;
        t->_height = s->h;
        t->_impl->SetSurface(s);
        return t;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* s = rw != nullptr ? ToArgb(IMG_Load_RW(rw, 1)) : nullptr;
    if (s == nullptr || s->w <= 0 || s->h <= 0) {
        if (s != nullptr)
            SDL_FreeSurface(s);
        t->BecomePlaceholder("texture '" + name + "': cannot decode the picture (" + IMG_GetError() + ")");
        Log::Error(t->_error);
        return t;
    }
    t->_width = s->w;
    t->_height = s->h;
    t->_impl->SetSurface(s);
    return t;
}

std::shared_ptr<Texture> Texture::Load(const std::string& path) {
    if (auto it = Cache().find(path); it != Cache().end())
        return it->second;
    std::filesystem::path file(path);
    if (file.is_relative())
        file = Paths::AssetsDir() / file;
    std::shared_ptr<Texture> t;
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (in.is_open())
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.is_open() || in.bad()) {
        t = Make(Kind::Placeholder, path);
        t->BecomePlaceholder("texture '" + path + "': cannot read the file " + file.string());
        Log::Error(t->_error);
    } else {
        t = LoadFromBytes(bytes, path);
    }
    Cache()[path] = t;
    return t;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::span<const Color32> pixels,
                                             const std::string& name) {
    auto t = Make(Kind::Pixels, name);
    width = std::clamp(width, 1, kMaxRasterSide);
    height = std::clamp(height, 1, kMaxRasterSide);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s == nullptr) {
        t->BecomePlaceholder("texture '" + name + "': cannot allocate " + std::to_string(width) + "x" +
                             std::to_string(height) + " pixels");
        Log::Error(t->_error);
        return t;
    }
    SDL_FillRect(s, nullptr, 0);
    t->_width = width;
    t->_height = height;
    t->_impl->SetSurface(s);
    if (!pixels.empty()) {
        t->SetPixels(0, 0, width, height, pixels);
        return t;
    }
    // Nothing to write yet (a glyph atlas): the premultiplied copy is made now, transparent, and
    // SetPixels keeps it current block by block. A big one is a new mapping of PictureMemory,
    // which reads as zero with no page touched until glyphs land on it; before, the first draw
    // cleared and converted all of a 1024 x 1024 atlas, and this wrote every transparent pixel
    // one by one (10 to 15 ms of the start-up's main thread).
    Impl& m = *t->_impl;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (bytes >= PictureMemory::kMappedBytes)
        m.soft.ResetUnset(width, height);
    else
        m.soft.Reset(width, height);
    m.softDirty = false;
    return t;
}

void Texture::ClearCache() { Cache().clear(); }

Texture::Memory Texture::MemoryInUse() {
    Memory m;
    for (const Texture* t : Registry()) {
        const Impl& i = *t->_impl;
        ++m.textures;
        if (i.rasterWidth > 0)
            ++m.rasterised;
        if (i.surface != nullptr)
            m.rasterBytes +=
                static_cast<std::size_t>(i.surface->pitch) * static_cast<std::size_t>(i.surface->h);
        m.rasterBytes += i.soft.bytes();
        m.sourceBytes += i.svg.capacity();
    }
    m.resampledBytes = SoftwareDrawCache::totalBytes();
    return m;
}

std::size_t Texture::cachedCount() { return Cache().size(); }

float Texture::rasterScale() const { return _impl->rasterWidth > 0 ? _impl->scale : 0.0f; }
bool Texture::hasRaster() const { return _impl->rasterWidth > 0; }
int Texture::rasterWidth() const { return _impl->rasterWidth; }
int Texture::rasterHeight() const { return _impl->rasterHeight; }

SDL_Surface* Texture::ReadableSurface() {
    Impl& m = *_impl;
    if (m.surface == nullptr && m.rasterWidth > 0 && _kind == Kind::Vector) {
        // Made again from the document at the same size; the premultiplied copy stays as it is.
        m.surface = RasteriseTogether({{&m.svg, m.rasterWidth}}, false).front().surface;
        if (m.surface != nullptr && (m.surface->w != m.rasterWidth || m.surface->h != m.rasterHeight)) {
            SDL_FreeSurface(m.surface);
            m.surface = nullptr;
        }
    }
    return m.surface;
}

int Texture::RasterWidthFor(float scale) const {
    const float maxScale = static_cast<float>(kMaxRasterSide) / static_cast<float>(std::max(_width, _height));
    scale = std::clamp(scale, 1.0f / static_cast<float>(std::max(_width, _height)), maxScale);
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(_width) * scale)));
}

float Texture::FirstRasterScale() const {
    // Drawn already this frame: that size; otherwise (a pixel read) the document's own size.
    return _impl->frameMax > 0.0f ? Bucket(_impl->frameMax) : 1.0f;
}

void Texture::TakeRaster(void* raster, int targetWidth, SoftwareImage* premultiplied) {
    auto* s = static_cast<SDL_Surface*>(raster);
    if (premultiplied != nullptr && _kind == Kind::Vector) {
        // Made for the software drawing, which needs nothing else.
        _impl->SetSurface(nullptr);
        _impl->rasterWidth = premultiplied->width;
        _impl->rasterHeight = premultiplied->height;
        _impl->scale = static_cast<float>(premultiplied->width) / static_cast<float>(_width);
        _impl->soft = std::move(*premultiplied);
        _impl->softDirty = false;
        _impl->drawCache.Prepare();
        if (s != nullptr)
            SDL_FreeSurface(s);
        return;
    }
    if (s == nullptr) {
        if (_impl->rasterWidth > 0) {
            Log::Error("texture '" + _name + "': cannot rasterise at " + std::to_string(targetWidth) +
                       " pixels wide (" + IMG_GetError() + "); keeping the previous raster");
            return;
        }
        BecomePlaceholder("texture '" + _name + "': cannot rasterise the SVG picture at " +
                          std::to_string(targetWidth) + " pixels wide (" + IMG_GetError() + ")");
        Log::Error(_error);
        return;
    }
    _impl->SetSurface(s);
    _impl->scale = static_cast<float>(s->w) / static_cast<float>(_width);
}

void Texture::Rasterise(float scale) {
    if (_kind != Kind::Vector || _width <= 0)
        return;
    const int targetWidth = RasterWidthFor(scale);
    if (_impl->rasterWidth == targetWidth)
        return;
    MadeRaster made = std::move(RasteriseTogether({{&_impl->svg, targetWidth}}, DrawsInSoftware()).front());
    TakeRaster(made.surface, targetWidth, made.hasPremultiplied ? &made.premultiplied : nullptr);
}

void Texture::EnsureRaster() {
    if (_kind != Kind::Vector)
        return;
    if (_impl->rasterWidth == 0) {
        Rasterise(FirstRasterScale());
    } else if (_impl->madeAhead) {
        // Made ahead of its first draw: kept when it is the size this draw asks for (nothing to
        // do), else made again at that size, as the first draw would have made it.
        _impl->madeAhead = false;
        Rasterise(FirstRasterScale());
    }
}

bool Texture::TakeNewVectorTextures() {
    const bool any = g_newVectorTextures;
    g_newVectorTextures = false;
    return any;
}

/// A batch of first rasters: the textures, what to make of each and, for the pictures made in
/// parts, all their tiles and those the frame shows. The requests point into the lists: the
/// batch stays where it was made.
struct Texture::FirstRasters {
    bool ahead = false;
    bool software = false;
    std::vector<Texture*> textures;
    std::vector<RasterRequest> requests;
    std::vector<std::vector<PixelRect>> allTiles, shownTiles;
    std::vector<std::vector<std::size_t>> shownIndex;
    std::vector<PixelRect> shownParts; // of the pictures made in parts, raster pixels
    std::vector<MadeRaster> made;
    std::thread maker; // making them while the main thread goes on (BeginFirstDrawn)
};

void Texture::RasteriseFirstDrawn(bool ahead) {
    FirstRasters batch;
    batch.ahead = ahead;
    CollectFirstDrawn(batch);
    if (batch.requests.empty())
        return;
    batch.made = RasteriseTogether(batch.requests, batch.software);
    InstallFirstDrawn(batch);
}

std::shared_ptr<Texture::FirstRasters> Texture::BeginFirstDrawn() {
    auto batch = std::make_shared<FirstRasters>();
    CollectFirstDrawn(*batch);
    if (batch->requests.empty())
        return nullptr;
    for (Texture* t : batch->textures)
        t->_impl->firstPending = true;
    FirstRasters* b = batch.get();
    batch->maker = std::thread([b] { b->made = RasteriseTogether(b->requests, b->software); });
    return batch;
}

void Texture::FinishFirstDrawn(const std::shared_ptr<FirstRasters>& batch) {
    if (batch == nullptr)
        return;
    batch->maker.join();
    for (Texture* t : batch->textures)
        t->_impl->firstPending = false;
    InstallFirstDrawn(*batch);
    // A picture noted larger after the batch began (drawn by the interface as well) is made
    // again now at that size, as it would have been made from the start.
    for (Texture* t : batch->textures)
        if (t->_impl->rasterWidth > 0 && t->RasterWidthFor(t->FirstRasterScale()) != t->_impl->rasterWidth)
            t->Rasterise(t->FirstRasterScale());
}

void Texture::CollectFirstDrawn(FirstRasters& batch) {
    const bool ahead = batch.ahead;
    std::vector<Texture*>& textures = batch.textures;
    std::vector<RasterRequest>& requests = batch.requests;
    std::vector<std::vector<PixelRect>>&allTiles = batch.allTiles, &shownTiles = batch.shownTiles;
    std::vector<std::vector<std::size_t>>& shownIndex = batch.shownIndex;
    std::vector<PixelRect>& shownParts = batch.shownParts;
    batch.software = DrawsInSoftware();
    const bool software = batch.software;
    for (Texture* t : Registry()) {
        Impl& m = *t->_impl;
        // Looking ahead again, a guess not drawn yet grows to the largest size now noted.
        const bool unmade = m.rasterWidth == 0 || (ahead && m.madeAhead);
        if (t->_kind != Kind::Vector || !unmade || m.frameMax <= 0.0f || m.firstPending)
            continue;
        const int width = t->RasterWidthFor(t->FirstRasterScale());
        if (m.largestNoted && width == m.rasterWidth) {
            m.madeAhead = false; // a guess made before is the largest size: the draws keep it
            continue;
        }
        if (width <= m.rasterWidth && !m.largestNoted)
            continue;
        const std::int64_t pixels =
            static_cast<std::int64_t>(width) * width * t->_height / std::max(1, t->_width);
        if (ahead && pixels > kAheadMostPixels)
            continue; // a dimmer stretched over the screen: made when it is drawn, not on a guess
        textures.push_back(t);
        requests.push_back({&m.svg, width});
        allTiles.emplace_back();
        shownTiles.emplace_back();
        shownIndex.emplace_back();
        shownParts.emplace_back(); // empty: made whole
        const std::string_view text(reinterpret_cast<const char*>(m.svg.data()), m.svg.size());
        const Result<std::optional<SvgSize>> size = SvgSize::Read(text);
        if (ahead || !software || !size.ok() || !size.value())
            continue; // a guess is made whole: no draw has shown a part of it yet
        const int height = size.value()->RasterHeight(width);
        requests.back().height = height;
        if (static_cast<std::int64_t>(width) * height < kTiledPixels || m.shownX1 <= m.shownX0 ||
            !SvgSize::Band(text, width, 0, 1))
            continue;
        // The shown part in raster pixels, with 2 to spare for the sampling.
        const float scale = static_cast<float>(width) / static_cast<float>(t->_width);
        shownParts.back() = {static_cast<int>(std::floor(m.shownX0 * scale)) - 2,
                             static_cast<int>(std::floor(m.shownY0 * scale)) - 2,
                             static_cast<int>(std::ceil((m.shownX1 - m.shownX0) * scale)) + 5,
                             static_cast<int>(std::ceil((m.shownY1 - m.shownY0) * scale)) + 5};
    }
    if (requests.empty())
        return;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const PixelRect& shown = shownParts[i];
        if (shown.w <= 0)
            continue;
        std::vector<PixelRect> tiles = CutAround(requests[i].width, requests[i].height, shown);
        for (std::size_t k = 0; k < tiles.size(); ++k)
            if (Touches(tiles[k], shown)) {
                shownTiles[i].push_back(tiles[k]);
                shownIndex[i].push_back(k);
            }
        if (shownTiles[i].size() == tiles.size()) {
            shownTiles[i].clear(); // it shows all of itself: made whole, in bands
            shownIndex[i].clear();
            continue;
        }
        allTiles[i] = std::move(tiles);
        requests[i].tiles = &shownTiles[i]; // the lists stay where they are from here on
        requests[i].canvas = true;
    }
}

void Texture::InstallFirstDrawn(FirstRasters& batch) {
    const bool ahead = batch.ahead;
    const std::vector<Texture*>& textures = batch.textures;
    const std::vector<RasterRequest>& requests = batch.requests;
    const std::vector<std::vector<PixelRect>>&allTiles = batch.allTiles, &shownTiles = batch.shownTiles;
    const std::vector<std::vector<std::size_t>>& shownIndex = batch.shownIndex;
    std::vector<MadeRaster>& made = batch.made;
    (void)shownTiles;
    for (std::size_t i = 0; i < textures.size(); ++i) {
        Texture& t = *textures[i];
        if (requests[i].tiles == nullptr) {
            t.TakeRaster(made[i].surface, requests[i].width,
                         made[i].hasPremultiplied ? &made[i].premultiplied : nullptr);
            t._impl->madeAhead = ahead && t._impl->rasterWidth > 0 && !t._impl->largestNoted;
            continue;
        }
        if (made[i].tilesFailed) {
            t.Rasterise(t.FirstRasterScale()); // a tile did not come out as expected: all of it
            continue;
        }
        const std::vector<PixelRect>& tiles = allTiles[i];
        const int width = requests[i].width;
        const int height = requests[i].height;
        t.TakeRaster(nullptr, width, &made[i].premultiplied); // the shown tiles are in
        // The others go to the background, nearest to the shown part first.
        Impl& m = *t._impl;
        auto tiled = std::make_shared<TiledRaster>();
        tiled->svg = m.svg;
        tiled->width = width;
        tiled->height = height;
        tiled->tiles = tiles;
        tiled->claimed = std::make_unique<std::atomic<bool>[]>(tiles.size());
        m.tilePresent.assign(tiles.size(), 0);
        for (std::size_t k : shownIndex[i]) {
            m.tilePresent[k] = 1;
            tiled->claimed[k] = true;
        }
        const float scale = static_cast<float>(width) / static_cast<float>(t._width);
        const float cx = (m.shownX0 + m.shownX1) * 0.5f * scale, cy = (m.shownY0 + m.shownY1) * 0.5f * scale;
        auto distance = [&](std::size_t k) {
            const PixelRect& r = tiles[k];
            const float dx =
                std::max({0.0f, static_cast<float>(r.x) - cx, cx - static_cast<float>(r.x + r.w)});
            const float dy =
                std::max({0.0f, static_cast<float>(r.y) - cy, cy - static_cast<float>(r.y + r.h)});
            return dx * dx + dy * dy;
        };
        for (std::size_t k = 0; k < tiles.size(); ++k)
            if (m.tilePresent[k] == 0)
                tiled->order.push_back(k);
        std::stable_sort(tiled->order.begin(), tiled->order.end(),
                         [&](std::size_t a, std::size_t b) { return distance(a) < distance(b); });
        m.tilesMissing = tiled->order.size();
        m.tiled = tiled;
        WaitingForBackground().push_back(tiled);
    }
}

void Texture::StartBackgroundTiles() {
    WorkerPool& pool = WorkerPool::Compute();
    for (const std::weak_ptr<TiledRaster>& waiting : WaitingForBackground())
        if (std::shared_ptr<TiledRaster> tiled = waiting.lock(); tiled != nullptr && !tiled->cancelled)
            for (std::size_t h = 0; h < std::min(kBackgroundThreads, pool.threadCount()); ++h)
                pool.Submit([tiled] { MakeTilesInBackground(tiled); });
    WaitingForBackground().clear();
}

std::size_t Texture::missingTileCount() const { return _impl->tilesMissing; }

void Texture::CompleteTiles() {
    if (_impl->tilesMissing > 0)
        EnsureTiles(0.0f, 0.0f, static_cast<float>(_width), static_cast<float>(_height));
}

void Texture::NoteShownPart(float x0, float y0, float x1, float y1) {
    Impl& m = *_impl;
    if (x1 <= x0 || y1 <= y0)
        return;
    if (m.shownX1 <= m.shownX0) {
        m.shownX0 = x0, m.shownY0 = y0, m.shownX1 = x1, m.shownY1 = y1;
        return;
    }
    m.shownX0 = std::min(m.shownX0, x0), m.shownY0 = std::min(m.shownY0, y0);
    m.shownX1 = std::max(m.shownX1, x1), m.shownY1 = std::max(m.shownY1, y1);
}

void Texture::TakeFinishedTiles() {
    Impl& m = *_impl;
    if (m.tiled == nullptr)
        return;
    std::vector<std::pair<std::size_t, SoftwareImage>> finished;
    bool failed = false;
    {
        std::lock_guard lock(m.tiled->mutex);
        finished.swap(m.tiled->finished);
        failed = m.tiled->failed;
    }
    for (auto& [k, image] : finished) {
        if (m.tilePresent[k] != 0)
            continue;
        const PixelRect& r = m.tiled->tiles[k];
        m.soft.PutBlock(image, r.x, r.y);
        m.tilePresent[k] = 1;
        --m.tilesMissing;
    }
    if (failed) {
        // A tile did not come out as expected: the whole picture at the same size, at once.
        const float scale = m.scale;
        m.DropTiles();
        m.rasterWidth = 0;
        Rasterise(scale);
    } else if (m.tilesMissing == 0) {
        m.DropTiles();
        m.soft.UpdateRows(0, m.soft.height); // the spans of the whole picture, as if made at once
    }
}

void Texture::EnsureTiles(float x0, float y0, float x1, float y1) {
    Impl& m = *_impl;
    TakeFinishedTiles();
    if (m.tiled == nullptr)
        return;
    const float scale = static_cast<float>(m.rasterWidth) / static_cast<float>(_width);
    const PixelRect wanted{static_cast<int>(std::floor(x0 * scale)) - 2,
                           static_cast<int>(std::floor(y0 * scale)) - 2,
                           static_cast<int>(std::ceil((x1 - x0) * scale)) + 5,
                           static_cast<int>(std::ceil((y1 - y0) * scale)) + 5};
    std::shared_ptr<TiledRaster> tiled = m.tiled;
    std::vector<PixelRect> mine;
    std::vector<std::size_t> mineIndex, waitFor;
    for (std::size_t k = 0; k < tiled->tiles.size(); ++k) {
        if (m.tilePresent[k] != 0 || !Touches(tiled->tiles[k], wanted))
            continue;
        if (!tiled->claimed[k].exchange(true)) {
            mine.push_back(tiled->tiles[k]);
            mineIndex.push_back(k);
        } else {
            waitFor.push_back(k); // the background is making it
        }
    }
    if (mine.empty() && waitFor.empty())
        return;
    bool failed = false;
    if (!mine.empty()) {
        const RasterRequest request{&tiled->svg, tiled->width, &mine, tiled->height};
        MadeRaster made = std::move(RasteriseTogether({request}, true).front());
        failed = made.tilesFailed;
        for (std::size_t j = 0; j < mine.size() && !failed; ++j) {
            m.soft.PutBlock(made.tiles[j], mine[j].x, mine[j].y);
            m.tilePresent[mineIndex[j]] = 1;
            --m.tilesMissing;
        }
    }
    if (!failed && !waitFor.empty()) {
        std::unique_lock lock(tiled->mutex);
        tiled->madeOne.wait(lock, [&] {
            if (tiled->failed)
                return true;
            for (std::size_t k : waitFor) {
                bool found = false;
                for (const auto& f : tiled->finished)
                    found = found || f.first == k;
                if (!found)
                    return false;
            }
            return true;
        });
    }
    if (failed) {
        std::lock_guard lock(tiled->mutex);
        tiled->failed = true;
    }
    TakeFinishedTiles();
}

void Texture::SetRasterScale(float scale) {
    if (scale > 0.0f)
        Rasterise(scale);
}

Color32 Texture::GetPixel(int x, int y) const {
    // A pixel read makes the first raster of a vector texture (the cached texture is shared, and
    // its raster is a cache of the document, not part of what the texture means).
    auto* self = const_cast<Texture*>(this);
    self->EnsureRaster();
    SDL_Surface* s = self->ReadableSurface();
    if (s == nullptr || x < 0 || y < 0 || x >= _width || y >= _height)
        return {};
    const int rx = std::min(s->w - 1, static_cast<int>((static_cast<float>(x) + 0.5f) * s->w / _width));
    const int ry = std::min(s->h - 1, static_cast<int>((static_cast<float>(y) + 0.5f) * s->h / _height));
    Color32 c;
    SDL_GetRGBA(Row(s, ry)[rx], s->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

void Texture::SetPixels(int x, int y, int width, int height, std::span<const Color32> pixels) {
    SDL_Surface* s = _impl->surface;
    if (_kind != Kind::Pixels || s == nullptr)
        return;
    for (int row = 0; row < height; ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= s->h)
            continue;
        std::uint32_t* out = Row(s, ty);
        for (int col = 0; col < width; ++col) {
            const int tx = x + col;
            if (tx < 0 || tx >= s->w)
                continue;
            const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(col);
            const Color32 c = i < pixels.size() ? pixels[i] : Color32{};
            out[tx] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    _impl->dirty = true;
    ++_impl->generation;
    // Keep the software copy current block by block (glyphs arrive one at a time).
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(s->w, x + width), y1 = std::min(s->h, y + height);
    if (!_impl->softDirty && x1 > x0 && y1 > y0)
        _impl->soft.StoreStraight(x0, y0, x1 - x0, y1 - y0, Row(s, y0) + x0, s->pitch);
}

void Texture::SetNotingFirstRastersOnly(bool only) { g_notingFirstRastersOnly = only; }

void Texture::NoteDrawScale(float scale) {
    if (g_notingFirstRastersOnly && (_kind != Kind::Vector || (_impl->rasterWidth != 0 && !_impl->madeAhead)))
        return;
    if (scale > _impl->frameMax)
        _impl->frameMax = scale;
}

void Texture::NoteLargestDrawScale(float scale) {
    if (g_notingFirstRastersOnly && (_kind != Kind::Vector || (_impl->rasterWidth != 0 && !_impl->madeAhead)))
        return;
    NoteDrawScale(scale);
    _impl->largestNoted = true;
}

void Texture::EndFrame(std::int64_t frame) {
    for (Texture* t : Registry()) {
        Impl& m = *t->_impl;
        m.drawCache.EndFrame(frame);
        m.shownX0 = m.shownY0 = m.shownX1 = m.shownY1 = 0.0f;
        if (m.tiled != nullptr)
            t->TakeFinishedTiles();
        const float desired = m.frameMax;
        m.frameMax = 0.0f;
        m.largestNoted = false;
        // A texture noted but never drawn (culled, fully transparent) gets its first raster when
        // it is drawn.
        if (t->_kind != Kind::Vector || desired <= 0.0f || m.rasterWidth == 0 || m.madeAhead)
            continue;
        if (desired > m.scale * kUpscaleAt) {
            m.lowFrames = 0;
            t->Rasterise(Bucket(desired));
        } else if (desired < m.scale * kDownscaleAt) {
            if (++m.lowFrames >= kDownscaleFrames) {
                m.lowFrames = 0;
                t->Rasterise(Bucket(desired));
            }
        } else {
            m.lowFrames = 0;
        }
    }
}

void Texture::ReleaseDeviceTextures() {
    for (Texture* t : Registry()) {
        Impl& m = *t->_impl;
        if (m.device != nullptr)
            SDL_DestroyTexture(m.device);
        m.device = nullptr;
        m.deviceOwner = nullptr;
        m.dirty = true;
        m.drawCache.Clear();
    }
}

const SoftwareImage* Texture::SoftwareRaster() {
    EnsureRaster();
    Impl& m = *_impl;
    SDL_Surface* s = m.softDirty ? ReadableSurface() : nullptr;
    if (m.softDirty) {
        if (s == nullptr)
            return nullptr;
        m.soft.Reset(s->w, s->h);
        m.soft.StoreStraight(0, 0, s->w, s->h, s->pixels, s->pitch);
        m.softDirty = false;
        if (_kind == Kind::Vector) {
            // Software drawing reads only the premultiplied copy: half the memory of the picture.
            SDL_FreeSurface(m.surface);
            m.surface = nullptr;
        }
    }
    m.drawCache.Prepare(); // room for its pictures, made with its first software draw
    return &m.soft;
}

SoftwareDrawCache& Texture::SoftwareCache() { return _impl->drawCache; }
std::uint64_t Texture::contentGeneration() const { return _impl->generation; }

void* Texture::DeviceTexture(void* rendererHandle) {
    auto* renderer = static_cast<SDL_Renderer*>(rendererHandle);
    EnsureRaster();
    Impl& m = *_impl;
    if (renderer == nullptr || ReadableSurface() == nullptr)
        return nullptr;
    if (m.device != nullptr && m.deviceOwner == renderer && !m.dirty)
        return m.device;
    if (m.device != nullptr) {
        int w = 0, h = 0;
        SDL_QueryTexture(m.device, nullptr, nullptr, &w, &h);
        if (m.deviceOwner != renderer || w != m.surface->w || h != m.surface->h) {
            SDL_DestroyTexture(m.device);
            m.device = nullptr;
        }
    }
    if (m.device == nullptr) {
        m.device = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                     m.surface->w, m.surface->h);
        if (m.device == nullptr) {
            Log::Error("texture '" + _name + "': cannot create the device texture (" + SDL_GetError() + ")");
            return nullptr;
        }
        m.deviceOwner = renderer;
        SDL_SetTextureBlendMode(m.device, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(m.device,
                                _kind == Kind::Placeholder ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    SDL_UpdateTexture(m.device, nullptr, m.surface->pixels, m.surface->pitch);
    m.dirty = false;
    return m.device;
}

} // namespace engine
