/*
 * Builds sprites in a chain: Load gets the texture, the whole-texture Create works out its
 * rectangle, and the region Create fills in the fields.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine {

Sprite Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit) {
    Sprite s;
    s.texture = std::move(texture);
    s.rect = rect;
    s.pivot = pivot;
    // Zero, negative and NaN scales become 100, so worldSize does not divide by zero.
    s.pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    return s;
}

Sprite Sprite::Create(std::shared_ptr<Texture> texture, float pixelsPerUnit, Vector2 pivot) {
    // Read the size before the move below empties the pointer.
    const Rect whole = texture != nullptr ? Rect{0.0f, 0.0f, static_cast<float>(texture->width()),
                                                 static_cast<float>(texture->height())}
                                          : Rect{};
    return Create(std::move(texture), whole, pivot, pixelsPerUnit);
}

Sprite Sprite::Load(const std::string& path, float pixelsPerUnit, Vector2 pivot) {
    return Create(Texture::Load(path), pixelsPerUnit, pivot);
}

Vector2 Sprite::worldSize() const { return rect.size() / pixelsPerUnit; }

} // namespace engine
