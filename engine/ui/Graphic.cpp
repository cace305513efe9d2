/*
 * Supplies what drawable elements share: the final tint, the hit test against their rectangle, and
 * the step that turns a local rectangle into a textured draw on screen.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

bool Graphic::Raycast(Vector2 screen) const {
    const RectTransform* rt = rectTransform();
    return rt != nullptr && rt->ContainsScreenPoint(screen);
}

Color Graphic::DrawColor(float alpha) const {
    Color c = _color * _stateTint;
    c.a *= alpha;
    return c;
}

// Takes the larger axis so that uneven scaling does not pick too small a raster size; absolute
// values keep a mirrored (negative) scale usable.
float Graphic::PixelsPerUnit() const {
    const Vector3 s = transform().lossyScale();
    return std::max(std::fabs(s.x), std::fabs(s.y));
}

void Graphic::DrawRegion(Texture& texture, const Rect& source, const Rect& local, Color color) const {
    if (local.width <= 0.0f || local.height <= 0.0f || source.width <= 0.0f || source.height <= 0.0f)
        return;
    const Transform& t = transform();
    const Vector3 center = t.TransformPoint({local.center().x, local.center().y, 0.0f});
    const Vector3 scale = t.lossyScale();
    const Vector2 size{local.width * scale.x, local.height * scale.y};
    // Reports the larger stretch of the two axes: 100 source pixels drawn 200 wide and 50 drawn 50
    // high give 2.
    texture.NoteDrawScale(std::max(std::fabs(size.x) / source.width, std::fabs(size.y) / source.height));
    Graphics::DrawTexture(texture, source, {center.x, center.y}, size, t.rotationZ(), color);
}

} // namespace engine
