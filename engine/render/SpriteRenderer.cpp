#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderContext.h"

namespace engine {

Bounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    const Vector3 scale = t.lossyScale();
    return RenderContext::SpriteBounds(_sprite, t.position(), t.rotationZ(), {scale.x, scale.y}, _flipX,
                                       _flipY);
}

void SpriteRenderer::Draw(RenderContext& context) {
    context.DrawSprite(_sprite, transform(), _color * materialColor(), _flipX, _flipY);
}

} // namespace engine
