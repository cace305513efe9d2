/*
 * Draws part of a texture, turning uv fractions into pixels: x 0.5 on a texture 256 wide starts at
 * pixel 128.
 */
#include "engine/ui/RawImage.h"

#include "engine/ui/RectTransform.h"

namespace engine {

void RawImage::OnDraw(float alpha) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr || _texture == nullptr)
        return;
    const float w = static_cast<float>(_texture->width());
    const float h = static_cast<float>(_texture->height());
    DrawRegion(*_texture, {_uv.x * w, _uv.y * h, _uv.width * w, _uv.height * h}, rt->rect(),
               DrawColor(alpha));
}

} // namespace engine
