#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/render/Rect.h"

#include <cstdint>

namespace engine {

class Texture;

/// Immediate drawing onto the current target, in screen pixels (origin at the bottom left, y up),
/// for renderers and the interface. Does nothing while no renderer is attached (--no-render, or
/// before the render module starts). Call only while the render module draws (the Render stage
/// of the frame). Colours tint: the texture's colour times `color`, with alpha blending.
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
    static void ResetStats();

    // Used by the render module.
    static void Attach(void* sdlRenderer);
    static void Detach();
    static void* device();
    static void SetTargetSize(int width, int height);
    /// After the frame's drawing: SVG textures drawn far from their raster size are re-rasterised.
    static void EndFrame();
};

} // namespace engine
