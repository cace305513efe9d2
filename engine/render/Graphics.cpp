#include "engine/render/Graphics.h"

#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

struct GraphicsState {
    SDL_Renderer* renderer = nullptr;
    int width = 0;
    int height = 0;
    std::vector<Rect> clips;
    bool clipEmpty = false;
    std::int64_t draws = 0;
};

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

void ApplyClip() {
    GraphicsState& g = G();
    if (g.renderer == nullptr)
        return;
    if (g.clips.empty()) {
        g.clipEmpty = false;
        SDL_RenderSetClipRect(g.renderer, nullptr);
        return;
    }
    const Rect& r = g.clips.back();
    const int x0 = static_cast<int>(std::floor(r.x));
    const int x1 = static_cast<int>(std::ceil(r.xMax()));
    const int top = static_cast<int>(std::floor(static_cast<float>(g.height) - r.yMax()));
    const int bottom = static_cast<int>(std::ceil(static_cast<float>(g.height) - r.y));
    g.clipEmpty = x1 <= x0 || bottom <= top;
    if (!g.clipEmpty) {
        const SDL_Rect clip{x0, top, x1 - x0, bottom - top};
        SDL_RenderSetClipRect(g.renderer, &clip);
    }
}

} // namespace

bool Graphics::isActive() { return G().renderer != nullptr; }
int Graphics::targetWidth() { return G().width; }
int Graphics::targetHeight() { return G().height; }

void Graphics::Clear(Color color) {
    GraphicsState& g = G();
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
    if (g.renderer == nullptr || g.clipEmpty || color.a <= 0.0f)
        return;
    SDL_Rect src;
    if (!SourceRect(texture, source, src))
        return;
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
    if (g.renderer == nullptr || g.clipEmpty || color.a <= 0.0f || screen.width <= 0.0f ||
        screen.height <= 0.0f)
        return;
    ++g.draws;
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
void Graphics::ResetStats() { G().draws = 0; }

void Graphics::Attach(void* sdlRenderer) {
    GraphicsState& g = G();
    g.renderer = static_cast<SDL_Renderer*>(sdlRenderer);
    g.clips.clear();
    g.clips.reserve(16);
    g.clipEmpty = false;
}

void Graphics::Detach() {
    Texture::ReleaseDeviceTextures();
    G().renderer = nullptr;
    G().clips.clear();
}

void* Graphics::device() { return G().renderer; }

void Graphics::EndFrame() { Texture::EndFrame(); }

void Graphics::SetTargetSize(int width, int height) {
    G().width = width;
    G().height = height;
}

} // namespace engine
