/*
 * Passes the sprite, its transform and its flips to RenderContext for both the bounds and the
 * drawing; a look-ahead pass may only note a size instead.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace engine {

Bounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    return RenderContext::SpriteBounds(_sprite, t.position(), t.rotationZ(), {scale.x, scale.y}, _flipX,
                                       _flipY);
}

void SpriteRenderer::Draw(RenderContext& context) {
    if (context.isLookingAhead() && _largestDrawScale > 0.0f) {
        const Transform* parent = transform().parent();
        const Vector3 world = parent != nullptr ? parent->lossyScale() : Vector3{1.0f, 1.0f, 1.0f};
        // The largest scale stands in for the object's own local scale, so only the parent's is
        // multiplied in: 2 under a parent scaled (1.5, -3) notes 6.
        context.NoteLargestDraw(_sprite,
                                _largestDrawScale * std::max(std::fabs(world.x), std::fabs(world.y)));
        return;
    }
    context.DrawSprite(_sprite, transform(), _color * materialColor(), _flipX, _flipY);
}

} // namespace engine
