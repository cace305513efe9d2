/*
 * Turns sprites placed in world units into textured quads in target pixels. The constructor
 * derives the scale and the visible world rectangle from the camera, and the draw calls map
 * through those two values. Each drawn sprite first reports its scale to its texture, then goes to
 * Graphics. SpriteBounds repeats the draw's centre calculation in world units, so the two must
 * change together.
 */
#include "engine/render/RenderContext.h"

#include "engine/core/Mathf.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// The centre of a sprite's quad relative to its pivot, in unscaled world units.
Vector2 CenterOffset(const Sprite& s, bool flipX, bool flipY) {
    const Vector2 size = s.worldSize();
    Vector2 offset{(0.5f - s.pivot.x) * size.x, (0.5f - s.pivot.y) * size.y};
    // Graphics mirrors the picture about the quad's centre, so negating the offset makes the whole
    // flip happen about the pivot.
    if (flipX)
        offset.x = -offset.x;
    if (flipY)
        offset.y = -offset.y;
    return offset;
}

Vector2 Rotate(Vector2 v, float degrees) {
    if (degrees == 0.0f)
        return v;
    const float r = degrees * Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

} // namespace

RenderContext::RenderContext(const Camera& camera, int targetWidth, int targetHeight) : _camera(&camera) {
    const float h = 2.0f * camera.orthographicSize();
    // The orthographic size is half the visible height: size 5 on a 1920 by 1080 target gives 108
    // pixels per unit and a view about 17.8 units wide. The fallback of 1 keeps the width below
    // from dividing by zero.
    _ppu = targetHeight > 0 ? static_cast<float>(targetHeight) / h : 1.0f;
    const float w = static_cast<float>(targetWidth) / _ppu;
    const Vector3 p = camera.transform().position();
    _view = {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

Vector2 RenderContext::WorldToPixels(Vector2 world) const {
    return {(world.x - _view.x) * _ppu, (world.y - _view.y) * _ppu};
}

void RenderContext::DrawSprite(const Sprite& sprite, Vector3 position, float rotationDegrees, Vector2 scale,
                               Color color, bool flipX, bool flipY) {
    if (!sprite.valid() || scale.x == 0.0f || scale.y == 0.0f)
        return;
    const Vector2 offset = CenterOffset(sprite, flipX, flipY);
    // The offset is scaled before it is turned, so scale acts along the sprite's own axes.
    const Vector2 center =
        Vector2{position.x, position.y} + Rotate({offset.x * scale.x, offset.y * scale.y}, rotationDegrees);
    const Vector2 size = sprite.worldSize();
    const Vector2 pixels{size.x * scale.x * _ppu, size.y * scale.y * _ppu};
    // The larger axis decides: at 108 pixels per unit, a sprite of 100 pixels per unit scaled by
    // (2, -3) notes 1.08 * 3 = 3.24.
    sprite.texture->NoteDrawScale(_ppu / sprite.pixelsPerUnit *
                                  std::max(std::fabs(scale.x), std::fabs(scale.y)));
    Graphics::DrawTexture(*sprite.texture, sprite.rect, WorldToPixels(center), pixels, rotationDegrees, color,
                          flipX, flipY);
}

void RenderContext::NoteLargestDraw(const Sprite& sprite, float scale) {
    if (sprite.valid() && scale > 0.0f)
        sprite.texture->NoteLargestDrawScale(_ppu / sprite.pixelsPerUnit * scale);
}

void RenderContext::DrawSprite(const Sprite& sprite, const Transform& transform, Color color, bool flipX,
                               bool flipY) {
    const Vector3 scale = transform.lossyScale();
    DrawSprite(sprite, transform.position(), transform.rotationZ(), {scale.x, scale.y}, color, flipX, flipY);
}

Bounds RenderContext::SpriteBounds(const Sprite& sprite, Vector3 position, float rotationDegrees,
                                   Vector2 scale, bool flipX, bool flipY) {
    if (!sprite.valid())
        return Bounds{position, Vector3{}};
    const Vector2 offset = CenterOffset(sprite, flipX, flipY);
    const Vector2 center =
        Vector2{position.x, position.y} + Rotate({offset.x * scale.x, offset.y * scale.y}, rotationDegrees);
    const Vector2 half = sprite.worldSize() * 0.5f;
    // Summing the absolute parts of both turned half edges gives the enclosing box, whatever the
    // sign of the scale: a 4 by 2 quad turned 90 degrees yields extents 1 and 2, so a 2 by 4 box.
    const Vector2 hx = Rotate({half.x * scale.x, 0.0f}, rotationDegrees);
    const Vector2 hy = Rotate({0.0f, half.y * scale.y}, rotationDegrees);
    const float ex = std::fabs(hx.x) + std::fabs(hy.x);
    const float ey = std::fabs(hx.y) + std::fabs(hy.y);
    return Bounds{Vector3{center.x, center.y, position.z}, Vector3{2.0f * ex, 2.0f * ey, 0.0f}};
}

} // namespace engine
