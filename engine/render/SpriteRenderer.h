#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

namespace engine {

/// Draws one sprite at its object's transform (position, z rotation, lossy scale), tinted by its
/// colour times its material's colour, mirrored by flipX and flipY about the pivot.
class SpriteRenderer : public Renderer, public ColorTarget {
public:
    const Sprite& sprite() const { return _sprite; }
    void SetSprite(Sprite sprite) { _sprite = std::move(sprite); }

    /// RGBA tint (default opaque white).
    Color color() const { return _color; }
    void SetColor(Color color) override { _color = color; }
    Color GetColor() const override { return _color; }

    bool flipX() const { return _flipX; }
    void SetFlipX(bool flip) { _flipX = flip; }
    bool flipY() const { return _flipY; }
    void SetFlipY(bool flip) { _flipY = flip; }

    /// The largest local scale (the larger of |x| and |y|) this object will be drawn at, for one
    /// that grows after it is shown; 0 (the default) when there is none to tell. The render
    /// module's look ahead then makes the sprite's raster at that size (times the parent's world
    /// scale) before the object is first drawn, and its draws keep it, so that growing
    /// rasterises nothing; without it the raster follows the sizes drawn. Set it before the
    /// object is first shown.
    float largestDrawScale() const { return _largestDrawScale; }
    void SetLargestDrawScale(float scale) { _largestDrawScale = scale; }

    /// The world box of the drawn sprite (for "the centre of the renderer's bounds").
    Bounds bounds() const override;
    void Draw(RenderContext& context) override;

private:
    Sprite _sprite;
    Color _color = Color::white();
    bool _flipX = false;
    bool _flipY = false;
    float _largestDrawScale = 0.0f;
};

} // namespace engine
