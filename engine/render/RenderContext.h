#pragma once

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Bounds.h"
#include "engine/render/Rect.h"

namespace engine {

class Camera;
class Transform;
struct Sprite;

/// What a Renderer draws with while one camera draws: world-space sprite drawing onto the
/// current target. Made by the render module for each camera.
class RenderContext {
public:
    /// The view of `camera` on a target of targetWidth x targetHeight pixels.
    RenderContext(const Camera& camera, int targetWidth, int targetHeight);

    const Camera& camera() const { return *_camera; }
    /// Target pixels per world unit.
    float pixelsPerUnit() const { return _ppu; }
    /// The world rectangle this camera shows.
    const Rect& view() const { return _view; }
    /// A world point to target pixels (origin at the bottom left).
    Vector2 WorldToPixels(Vector2 world) const;

    /// Draws a sprite with its pivot at `position`, turned `rotationDegrees` counter-clockwise and
    /// scaled by `scale` (negative mirrors) about the pivot; flipX and flipY mirror the picture
    /// about the pivot as well. The colour tints it (straight alpha blending).
    void DrawSprite(const Sprite& sprite, Vector3 position, float rotationDegrees, Vector2 scale, Color color,
                    bool flipX = false, bool flipY = false);
    /// The same, placed by a transform's world position, rotation and lossy scale.
    void DrawSprite(const Sprite& sprite, const Transform& transform, Color color, bool flipX = false,
                    bool flipY = false);

    /// The world box a sprite placed like this covers.
    static Bounds SpriteBounds(const Sprite& sprite, Vector3 position, float rotationDegrees, Vector2 scale,
                               bool flipX = false, bool flipY = false);

private:
    const Camera* _camera;
    float _ppu;
    Rect _view;
};

} // namespace engine
