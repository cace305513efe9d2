#include "engine/render/Graphics.h"

#include "engine/render/SoftwareDrawCache.h"
#include "engine/render/SoftwareRasteriser.h"
#include "engine/render/Texture.h"
#include "engine/tasks/WorkerPool.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace engine {
namespace {

// A region drawn within this many pixels of its own size is copied pixel for pixel (glyphs and
// sprites drawn at their raster size stay crisp).
constexpr float kExactSize = 0.05f;

struct GraphicsState {
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr; // the software back end's framebuffer
    SoftwareTarget soft;
    SoftwareScratch scratch;
    int width = 0;
    int height = 0;
    std::vector<Rect> clips;
    bool clipEmpty = false;
    std::int64_t draws = 0;
    std::int64_t cacheHits = 0;
    std::int64_t cacheBuilds = 0;
    std::int64_t frame = 1;
    bool measuring = false; // a pass that only notes which textures are drawn at what size
    bool spreading = false; // big stretched draws share their rows with the compute pool
};

// A stretched draw of at least this many target pixels is shared out while spreading.
constexpr int kSpreadPixels = 1 << 17;
constexpr int kSpreadRows = 32; // rows of a strip, at least

/// How many strips a stretched draw of w x h target pixels is made in.
std::size_t SpreadPieces(const GraphicsState& g, int w, int h) {
    if (!g.spreading || w * h < kSpreadPixels)
        return 1;
    return std::min<std::size_t>(WorkerPool::Compute().threadCount() + 1,
                                 static_cast<std::size_t>(h / kSpreadRows));
}

GraphicsState& G() {
    static GraphicsState g;
    return g;
}

std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

/// The part of a texture region inside the raster, in raster pixels.
bool SourceRect(const Texture& t, const Rect& source, SDL_Rect& out) {
    if (t.isPlaceholder()) {
        out = {0, 0, t.rasterWidth(), t.rasterHeight()};
        return out.w > 0 && out.h > 0;
    }
    const float sx =
        t.width() > 0 ? static_cast<float>(t.rasterWidth()) / static_cast<float>(t.width()) : 1.0f;
    const float sy =
        t.height() > 0 ? static_cast<float>(t.rasterHeight()) / static_cast<float>(t.height()) : 1.0f;
    const int x0 = std::clamp(static_cast<int>(std::lround(source.x * sx)), 0, t.rasterWidth());
    const int y0 = std::clamp(static_cast<int>(std::lround(source.y * sy)), 0, t.rasterHeight());
    const int x1 = std::clamp(static_cast<int>(std::lround(source.xMax() * sx)), 0, t.rasterWidth());
    const int y1 = std::clamp(static_cast<int>(std::lround(source.yMax() * sy)), 0, t.rasterHeight());
    out = {x0, y0, x1 - x0, y1 - y0};
    return out.w > 0 && out.h > 0;
}

SDL_Texture* Prepare(void* handle, Color color) {
    auto* device = static_cast<SDL_Texture*>(handle);
    if (device == nullptr)
        return nullptr;
    SDL_SetTextureColorMod(device, Byte(color.r), Byte(color.g), Byte(color.b));
    SDL_SetTextureAlphaMod(device, Byte(color.a));
    return device;
}

bool Active(const GraphicsState& g) { return g.renderer != nullptr || g.surface != nullptr; }

void ApplyClip() {
    GraphicsState& g = G();
    if (!Active(g))
        return;
    const PixelRect whole{0, 0, g.soft.width, g.soft.height};
    if (g.clips.empty()) {
        g.clipEmpty = false;
        g.soft.clip = whole;
        if (g.renderer != nullptr)
            SDL_RenderSetClipRect(g.renderer, nullptr);
        return;
    }
    const Rect& r = g.clips.back();
    const int x0 = static_cast<int>(std::floor(r.x));
    const int x1 = static_cast<int>(std::ceil(r.xMax()));
    const int top = static_cast<int>(std::floor(static_cast<float>(g.height) - r.yMax()));
    const int bottom = static_cast<int>(std::ceil(static_cast<float>(g.height) - r.y));
    g.clipEmpty = x1 <= x0 || bottom <= top;
    if (g.renderer == nullptr) {
        const int cx0 = std::clamp(x0, 0, whole.w), cx1 = std::clamp(x1, 0, whole.w);
        const int cy0 = std::clamp(top, 0, whole.h), cy1 = std::clamp(bottom, 0, whole.h);
        g.soft.clip = {cx0, cy0, std::max(0, cx1 - cx0), std::max(0, cy1 - cy0)};
        g.clipEmpty = g.clipEmpty || g.soft.clip.w == 0 || g.soft.clip.h == 0;
        return;
    }
    if (!g.clipEmpty) {
        const SDL_Rect clip{x0, top, x1 - x0, bottom - top};
        SDL_RenderSetClipRect(g.renderer, &clip);
    }
}

/// The whole pixels whose centres lie in [a, b).
void Cover(float a, float b, int& i0, int& i1) {
    i0 = static_cast<int>(std::ceil(a - 0.5f));
    i1 = static_cast<int>(std::ceil(b - 0.5f));
}

/// What the software back end draws a texture from.
struct SoftwareSource {
    const SoftwareImage* image;
    SoftwareDrawCache& cache;
    std::uint64_t generation;
};

/// The cached picture for a draw, made now when the key has earned one; nullptr to draw
/// directly. `box` is the picture's rectangle relative to the draw's anchor; `fill` draws it.
/// Pictures of more than four times the target's area are not kept: drawn directly, only their
/// visible part costs anything. Smaller ones (a backdrop a little wider than the screen, a sky
/// that covers it with room to spare) are worth keeping: resampling them each frame costs more
/// than the rest of the frame together.
template <typename Fill>
SoftwareDrawCache::Entry* CachedPicture(GraphicsState& g, const SoftwareSource& from,
                                        const SoftwareDrawKey& key, PixelRect box, Fill&& fill) {
    SoftwareDrawCache& cache = from.cache;
    const std::uint64_t generation = from.generation;
    SoftwareDrawCache::Entry* e = cache.Find(key, g.frame);
    if (e != nullptr && e->generation == generation) {
        ++g.cacheHits;
        return e;
    }
    if (e == nullptr) {
        if (static_cast<std::int64_t>(box.w) * box.h >
            4 * static_cast<std::int64_t>(g.soft.width) * g.soft.height)
            return nullptr;
        e = cache.Admit(key, g.frame, box.w, box.h);
        if (e == nullptr)
            return nullptr;
    }
    e->image.Reset(box.w, box.h);
    e->offsetX = box.x;
    e->offsetY = box.y;
    SoftwareTarget target = e->image.AsTarget();
    fill(target);
    e->image.UpdateRows(0, box.h);
    e->generation = generation;
    cache.Account(*e);
    ++g.cacheBuilds;
    return e;
}

void BlitEntry(GraphicsState& g, const SoftwareDrawCache::Entry& e, int anchorX, int anchorY,
               SoftwareTint tint) {
    SoftwareRasteriser::Blit(g.soft, e.image, {0, 0, e.image.width, e.image.height}, anchorX + e.offsetX,
                             anchorY + e.offsetY, tint);
}

/// The part of a texture region (logical pixels, top-left origin) that an unturned draw shows
/// inside the target widened by a margin of screen pixels; the whole region for a turned one.
/// Gives x0, y0, x1, y1.
std::array<float, 4> ShownPart(const GraphicsState& g, const Rect& source, Vector2 center, Vector2 size,
                               float rotationDegrees, bool flipX, bool flipY, float marginX, float marginY) {
    if (rotationDegrees != 0.0f)
        return {source.x, source.y, source.xMax(), source.yMax()};
    const float left = center.x - size.x * 0.5f, top = center.y + size.y * 0.5f;
    const float x0 = std::max(left, -marginX),
                x1 = std::min(left + size.x, static_cast<float>(g.width) + marginX);
    const float y0 = std::max(top - size.y, -marginY),
                y1 = std::min(top, static_cast<float>(g.height) + marginY);
    if (x1 <= x0 || y1 <= y0)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    // Fractions of the region across from its left and down from its top (screen y is up).
    float u0 = (x0 - left) / size.x, u1 = (x1 - left) / size.x;
    float v0 = (top - y1) / size.y, v1 = (top - y0) / size.y;
    if (flipX)
        std::tie(u0, u1) = std::pair{1.0f - u1, 1.0f - u0};
    if (flipY)
        std::tie(v0, v1) = std::pair{1.0f - v1, 1.0f - v0};
    return {source.x + u0 * source.width, source.y + v0 * source.height, source.x + u1 * source.width,
            source.y + v1 * source.height};
}

/// The software back end's DrawTexture, in framebuffer pixels (y down). Without `cacheable` the
/// draw never keeps a resampled picture (the texture's raster is not whole yet).
void DrawSoftware(GraphicsState& g, const SoftwareSource& from, const SDL_Rect& src, Vector2 center,
                  Vector2 size, float rotationDegrees, SoftwareTint tint, bool flipX, bool flipY,
                  bool cacheable) {
    const SoftwareImage* image = from.image;
    const PixelRect source{src.x, src.y, src.w, src.h};
    const float cx = center.x, cy = static_cast<float>(g.height) - center.y;
    if (rotationDegrees == 0.0f) {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        const bool exact = std::fabs(size.x - static_cast<float>(src.w)) < kExactSize &&
                           std::fabs(size.y - static_cast<float>(src.h)) < kExactSize;
        if (exact) {
            x0 = static_cast<int>(std::ceil(cx - static_cast<float>(src.w) * 0.5f - 0.5f));
            y0 = static_cast<int>(std::ceil(cy - static_cast<float>(src.h) * 0.5f - 0.5f));
            if (!flipX && !flipY) {
                SoftwareRasteriser::Blit(g.soft, *image, source, x0, y0, tint);
                return;
            }
            x1 = x0 + src.w;
            y1 = y0 + src.h;
        } else {
            Cover(cx - size.x * 0.5f, cx + size.x * 0.5f, x0, x1);
            Cover(cy - size.y * 0.5f, cy + size.y * 0.5f, y0, y1);
        }
        const int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0)
            return;
        const SoftwareDrawKey key{source, w, h, 0.0f, flipX, flipY};
        auto fill = [&](SoftwareTarget& t) {
            SoftwareRasteriser::DrawScaled(t, *image, source, {0, 0, w, h}, flipX, flipY, SoftwareTint{},
                                           g.scratch);
        };
        if (const auto* e = cacheable ? CachedPicture(g, from, key, {0, 0, w, h}, fill) : nullptr)
            BlitEntry(g, *e, x0, y0, tint);
        else
            SoftwareRasteriser::DrawScaled(g.soft, *image, source, {x0, y0, w, h}, flipX, flipY, tint,
                                           g.scratch, SpreadPieces(g, w, h));
        return;
    }
    // A turned quad keeps its rounded size and sits with its unturned top left on whole pixels,
    // so that its picture depends on the key alone.
    const int w = std::max(1, static_cast<int>(std::lround(size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(size.y)));
    const int x0 = static_cast<int>(std::lround(cx - static_cast<float>(w) * 0.5f));
    const int y0 = static_cast<int>(std::lround(cy - static_cast<float>(h) * 0.5f));
    const double r = static_cast<double>(rotationDegrees) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(r), s = std::sin(r);
    const double fx = flipX ? -1.0 : 1.0, fy = flipY ? -1.0 : 1.0;
    // The picture's width axis turns counter-clockwise on screen, which is y-down here.
    SoftwareQuad quad{w * 0.5, h * 0.5, c * w * fx, -s * w * fx, s * h * fy, c * h * fy};
    const PixelRect box = SoftwareRasteriser::QuadBounds(quad);
    const SoftwareDrawKey key{source, w, h, rotationDegrees, flipX, flipY};
    auto fill = [&](SoftwareTarget& t) {
        SoftwareQuad local = quad;
        local.cx -= box.x;
        local.cy -= box.y;
        SoftwareRasteriser::DrawQuad(t, *image, source, local, SoftwareTint{});
    };
    if (const auto* e = cacheable ? CachedPicture(g, from, key, box, fill) : nullptr) {
        BlitEntry(g, *e, x0, y0, tint);
        return;
    }
    quad.cx += x0;
    quad.cy += y0;
    SoftwareRasteriser::DrawQuad(g.soft, *image, source, quad, tint);
}

} // namespace

bool Graphics::isActive() { return Active(G()); }
int Graphics::targetWidth() { return G().width; }
int Graphics::targetHeight() { return G().height; }

void Graphics::Clear(Color color) {
    GraphicsState& g = G();
    if (g.measuring)
        return;
    if (g.surface != nullptr) {
        const std::uint32_t argb = (std::uint32_t{Byte(color.a)} << 24) |
                                   (std::uint32_t{Byte(color.r)} << 16) |
                                   (std::uint32_t{Byte(color.g)} << 8) | Byte(color.b);
        SoftwareRasteriser::Clear(g.soft, argb, SpreadPieces(g, g.soft.width, g.soft.height));
        return;
    }
    if (g.renderer == nullptr)
        return;
    SDL_RenderSetClipRect(g.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(g.renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(g.renderer, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    SDL_RenderClear(g.renderer);
    ApplyClip();
}

void Graphics::DrawTexture(Texture& texture, const Rect& source, Vector2 center, Vector2 size,
                           float rotationDegrees, Color color, bool flipX, bool flipY) {
    GraphicsState& g = G();
    if (size.x < 0.0f) {
        size.x = -size.x;
        flipX = !flipX;
    }
    if (size.y < 0.0f) {
        size.y = -size.y;
        flipY = !flipY;
    }
    if (size.x <= 0.0f || size.y <= 0.0f)
        return;
    // Cull quads that cannot touch the target, whatever their rotation.
    const float reach = rotationDegrees == 0.0f ? 0.0f : 0.5f * std::sqrt(size.x * size.x + size.y * size.y);
    const float rx = rotationDegrees == 0.0f ? size.x * 0.5f : reach;
    const float ry = rotationDegrees == 0.0f ? size.y * 0.5f : reach;
    if (center.x + rx < 0.0f || center.x - rx > static_cast<float>(g.width) || center.y + ry < 0.0f ||
        center.y - ry > static_cast<float>(g.height))
        return;
    if (!Active(g) || g.clipEmpty || color.a <= 0.0f)
        return;
    if (g.measuring) {
        // A big picture's first raster is made only where it is shown, and a margin around that
        // for what moves in next (a sixteenth of the target's width, a thirty-second of its height).
        const auto [x0, y0, x1, y1] = ShownPart(g, source, center, size, rotationDegrees, flipX, flipY,
                                                static_cast<float>(g.width) / 16.0f + 2.0f,
                                                static_cast<float>(g.height) / 32.0f + 2.0f);
        texture.NoteShownPart(x0, y0, x1, y1);
        return;
    }
    texture.EnsureRaster(); // an SVG drawn for the first time, at the size noted for this draw
    bool cacheable = true;
    if (texture.missingTileCount() > 0) {
        // Made in tiles and not whole yet: make what this draw reads, and draw it directly.
        const auto [x0, y0, x1, y1] =
            ShownPart(g, source, center, size, rotationDegrees, flipX, flipY, 2.0f, 2.0f);
        if (x1 > x0)
            texture.EnsureTiles(x0, y0, x1, y1);
        cacheable = texture.missingTileCount() == 0;
    }
    SDL_Rect src;
    if (!SourceRect(texture, source, src))
        return;
    if (g.renderer == nullptr) {
        const SoftwareTint tint = SoftwareTint::From(color);
        const SoftwareImage* image = tint.a > 0 ? texture.SoftwareRaster() : nullptr;
        if (image == nullptr)
            return;
        ++g.draws;
        DrawSoftware(g, {image, texture.SoftwareCache(), texture.contentGeneration()}, src, center, size,
                     rotationDegrees, tint, flipX, flipY, cacheable);
        return;
    }
    SDL_Texture* device = Prepare(texture.DeviceTexture(g.renderer), color);
    if (device == nullptr)
        return;
    const SDL_FRect dst{center.x - size.x * 0.5f, static_cast<float>(g.height) - center.y - size.y * 0.5f,
                        size.x, size.y};
    ++g.draws;
    if (rotationDegrees == 0.0f && !flipX && !flipY) {
        SDL_RenderCopyF(g.renderer, device, &src, &dst);
        return;
    }
    const int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    // SDL turns clockwise on a y-down target; ours is counter-clockwise on y-up.
    SDL_RenderCopyExF(g.renderer, device, &src, &dst, -static_cast<double>(rotationDegrees), nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void Graphics::DrawTexture(Texture& texture, const Rect& source, const Rect& screen, Color color) {
    DrawTexture(texture, source, screen.center(), screen.size(), 0.0f, color);
}

void Graphics::FillRect(const Rect& screen, Color color) {
    GraphicsState& g = G();
    if (!Active(g) || g.clipEmpty || color.a <= 0.0f || screen.width <= 0.0f || screen.height <= 0.0f ||
        g.measuring)
        return;
    ++g.draws;
    if (g.renderer == nullptr) {
        int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        Cover(screen.x, screen.xMax(), x0, x1);
        Cover(static_cast<float>(g.height) - screen.yMax(), static_cast<float>(g.height) - screen.y, y0, y1);
        SoftwareRasteriser::FillRect(g.soft, {x0, y0, x1 - x0, y1 - y0}, SoftwareTint::From(color));
        return;
    }
    SDL_SetRenderDrawBlendMode(g.renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(g.renderer, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a));
    const SDL_FRect r{screen.x, static_cast<float>(g.height) - screen.yMax(), screen.width, screen.height};
    SDL_RenderFillRectF(g.renderer, &r);
}

void Graphics::PushClipRect(const Rect& screen) {
    GraphicsState& g = G();
    g.clips.push_back(g.clips.empty() ? screen : g.clips.back().Intersection(screen));
    ApplyClip();
}

void Graphics::PopClipRect() {
    GraphicsState& g = G();
    if (!g.clips.empty())
        g.clips.pop_back();
    ApplyClip();
}

std::int64_t Graphics::drawCount() { return G().draws; }
std::int64_t Graphics::cacheHitCount() { return G().cacheHits; }
std::int64_t Graphics::cacheBuildCount() { return G().cacheBuilds; }
void Graphics::ResetStats() {
    G().draws = 0;
    G().cacheHits = 0;
    G().cacheBuilds = 0;
}

void Graphics::Attach(void* sdlRenderer) {
    GraphicsState& g = G();
    g.renderer = static_cast<SDL_Renderer*>(sdlRenderer);
    g.surface = nullptr;
    g.soft = {};
    g.clips.clear();
    g.clips.reserve(16);
    g.clipEmpty = false;
}

void Graphics::AttachSurface(void* sdlSurface) {
    GraphicsState& g = G();
    auto* s = static_cast<SDL_Surface*>(sdlSurface);
    g.renderer = nullptr;
    g.surface = s;
    g.soft = {};
    if (s != nullptr)
        g.soft = {static_cast<std::uint32_t*>(s->pixels), s->pitch / 4, s->w, s->h, {0, 0, s->w, s->h}};
    g.clips.clear();
    g.clips.reserve(16);
    g.clipEmpty = false;
}

void Graphics::Detach() {
    Texture::ReleaseDeviceTextures();
    GraphicsState& g = G();
    g.renderer = nullptr;
    g.surface = nullptr;
    g.soft = {};
    g.clips.clear();
}

void* Graphics::device() { return G().renderer; }
void* Graphics::surface() { return G().surface; }

void Graphics::SetMeasuring(bool measuring) { G().measuring = measuring; }
void Graphics::SetSpreadingDraws(bool spreading) { G().spreading = spreading; }
bool Graphics::isMeasuring() { return G().measuring; }

void Graphics::EndFrame() { Texture::EndFrame(G().frame++); }

void Graphics::SetTargetSize(int width, int height) {
    G().width = width;
    G().height = height;
}

} // namespace engine
