#pragma once

#include "engine/core/Vector2.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>

namespace engine {

/// Nine-slice borders of a sprite, in the texture's logical pixels: the parts that keep their size
/// when a UI image of type Sliced is stretched.
struct SpriteBorder {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    constexpr bool isZero() const { return left == 0.0f && bottom == 0.0f && right == 0.0f && top == 0.0f; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

/// A region of a texture with a pivot and a scale: what a SpriteRenderer or a UI Image shows.
/// A small value: copying it shares the texture.
struct Sprite {
    std::shared_ptr<Texture> texture;
    /// The region in the texture's logical pixels, origin at the texture's top left.
    Rect rect;
    /// The point of the region that sits on the object's position: (0, 0) is the region's bottom
    /// left, (1, 1) its top right.
    Vector2 pivot{0.5f, 0.5f};
    /// Texture pixels per world unit: a 200-pixel-wide region at 100 is 2 units wide.
    float pixelsPerUnit = 100.0f;
    SpriteBorder border;

    /// A region of a texture. A region that reaches past the texture is clipped when drawn.
    static Sprite Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                         float pixelsPerUnit = 100.0f);
    /// The whole texture.
    static Sprite Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100.0f,
                         Vector2 pivot = {0.5f, 0.5f});
    /// The whole texture of an image file (Texture::Load: cached, placeholder when bad).
    static Sprite Load(const std::string& path, float pixelsPerUnit = 100.0f, Vector2 pivot = {0.5f, 0.5f});

    /// Size in world units.
    Vector2 worldSize() const;
    bool valid() const { return texture != nullptr && rect.width > 0.0f && rect.height > 0.0f; }
    explicit operator bool() const { return valid(); }
    bool operator==(const Sprite& o) const {
        return texture == o.texture && rect == o.rect && pivot == o.pivot &&
               pixelsPerUnit == o.pixelsPerUnit && border == o.border;
    }
};

} // namespace engine
