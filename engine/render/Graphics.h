#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Rect.h"

#include <cstdint>

namespace engine {

class Texture;

/// Immediate drawing onto the current target, in screen pixels (origin at the bottom left, y up),
/// for renderers and the interface. Does nothing while no target is attached (--no-render, or
/// before the render module starts). Call only while the render module draws (the Render stage
/// of the frame). Colours tint: the texture's colour times `color`, with alpha blending.
///
/// Two back ends draw the same pictures: an SDL renderer (a window with an accelerated
/// renderer), or the engine's own software rasteriser writing straight into a framebuffer
/// surface (offscreen, and windows without acceleration). The software one snaps quads to whole
/// pixels, samples bilinearly and keeps resampled pictures of what is drawn the same way frame
/// after frame (SoftwareDrawCache).
class Graphics {
public:
    /// Whether drawing goes anywhere.
    static bool isActive();
    static int targetWidth();
    static int targetHeight();

    static void Clear(Color color);

    /// Draws a region of a texture (logical pixels, top-left origin; clipped to the texture) as a
    /// quad centred at `center`, `size` pixels big, turned `rotationDegrees` counter-clockwise
    /// about its centre, mirrored first when asked.
    static void DrawTexture(Texture& texture, const Rect& source, Vector2 center, Vector2 size,
                            float rotationDegrees, Color color, bool flipX = false, bool flipY = false);
    /// The axis-aligned case: the region fills `screen`.
    static void DrawTexture(Texture& texture, const Rect& source, const Rect& screen, Color color);
    static void FillRect(const Rect& screen, Color color);

    /// Limits drawing to a rectangle (intersected with the current limit) until the matching
    /// PopClipRect.
    static void PushClipRect(const Rect& screen);
    static void PopClipRect();

    /// Texture and fill draws issued since the last reset (for benchmarks).
    static std::int64_t drawCount();
    /// Software back end: draws since the last reset that reused a resampled picture, and the
    /// pictures made.
    static std::int64_t cacheHitCount();
    static std::int64_t cacheBuildCount();
    static void ResetStats();

    // Used by the render module.
    /// Draws through an SDL_Renderer.
    static void Attach(void* sdlRenderer);
    /// Draws with the software rasteriser into a 32-bit SDL_Surface (ARGB8888 or RGB888) that
    /// the caller owns and keeps alive until Detach or the next attach.
    static void AttachSurface(void* sdlSurface);
    static void Detach();
    /// The SDL_Renderer drawn through, or nullptr (none, or the software back end).
    static void* device();
    /// The SDL_Surface drawn into by the software back end, or nullptr.
    static void* surface();
    static void SetTargetSize(int width, int height);
    /// While on, draws change no pixel: callers still note the sizes their textures are drawn
    /// at, so that the first rasters of a frame can be made together before it is drawn.
    static void SetMeasuring(bool measuring);
    static bool isMeasuring();
    /// While on, big stretched draws in software share their rows with the compute pool (which
    /// allocates): for the frame that made the scene's first rasters and waits for the pool
    /// anyway, not for the frames of a running game.
    static void SetSpreadingDraws(bool spreading);
    /// After the frame's drawing: SVG textures drawn far from their raster size are re-rasterised.
    static void EndFrame();
};

} // namespace engine
