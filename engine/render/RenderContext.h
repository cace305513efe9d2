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

    /// Set while the render module looks ahead at what the scene will draw (nothing is drawn then,
    /// and renderers that are not active are drawn too).
    bool isLookingAhead() const { return _lookingAhead; }
    void SetLookingAhead(bool ahead) { _lookingAhead = ahead; }
    /// While looking ahead: notes that the sprite will be drawn at most at `scale` (the larger of
    /// its world scale's |x| and |y|), so that its raster is made at that size and kept.
    void NoteLargestDraw(const Sprite& sprite, float scale);

    /// The world box a sprite placed like this covers.
    static Bounds SpriteBounds(const Sprite& sprite, Vector3 position, float rotationDegrees, Vector2 scale,
                               bool flipX = false, bool flipY = false);

private:
    const Camera* _camera;
    float _ppu;
    Rect _view;
    bool _lookingAhead = false;
};

} // namespace engine
