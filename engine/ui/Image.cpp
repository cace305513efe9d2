/*
 * Draws a sprite into its rectangle whole, partly filled or in nine slices, and a plain tinted
 * rectangle when there is no valid sprite. Each mode works out matching source and destination
 * rectangles and hands them to DrawRegion, which skips empty ones.
 */
#include "engine/ui/Image.h"

#include "engine/core/Transform.h"
#include "engine/render/Graphics.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {
namespace {

std::shared_ptr<Texture> WhiteTexture() {
    static std::shared_ptr<Texture> white = [] {
        const Color32 px[4] = {
            {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
        return Texture::FromPixels(2, 2, px, "white");
    }();
    return white;
}

} // namespace

void Image::SetFillAmount(float amount) { _fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (rt == nullptr || !_sprite.valid())
        return;
    // A sprite 200 pixels wide at 50 pixels per unit becomes 200 * 100 / 50 = 400 units wide.
    const float unitsPerPixel = 100.0f / _sprite.pixelsPerUnit;
    rt->SetSizeDelta({_sprite.rect.width * unitsPerPixel, _sprite.rect.height * unitsPerPixel});
}

void Image::OnDraw(float alpha) {
    const RectTransform* rt = rectTransform();
    if (rt == nullptr)
        return;
    const Color c = DrawColor(alpha);
    if (c.a <= 0.0f)
        return;
    Rect r = rt->rect();
    if (!_sprite.valid()) {
        const std::shared_ptr<Texture> white = WhiteTexture();
        // Samples only the middle of the 2 x 2 texture, half a pixel from its edges, so filtering
        // stays within white pixels.
        DrawRegion(*white, {0.5f, 0.5f, 1.0f, 1.0f}, r, c);
        return;
    }
    Texture& tex = *_sprite.texture;
    Rect src = _sprite.rect;
    switch (_type) {
    case Type::Simple:
        if (_preserveAspect && src.height > 0.0f && r.height > 0.0f) {
            const float spriteAspect = src.width / src.height;
            // The spare room is split by the pivot. A 2:1 sprite in a 300 x 100 rectangle is drawn
            // 200 wide, and a pivot of 0.5 moves it right by 50.
            if (r.width / r.height > spriteAspect) {
                const float w = r.height * spriteAspect;
                r = {r.x + (r.width - w) * rt->pivot().x, r.y, w, r.height};
            } else {
                const float h = r.width / spriteAspect;
                r = {r.x, r.y + (r.height - h) * rt->pivot().y, r.width, h};
            }
        }
        DrawRegion(tex, src, r, c);
        break;
    case Type::Filled: {
        if (_fillAmount <= 0.0f)
            return;
        // Source and destination are cut by the same share, so the image is revealed from the left
        // rather than squeezed.
        src.width *= _fillAmount;
        r.width *= _fillAmount;
        DrawRegion(tex, src, r, c);
        break;
    }
    case Type::Sliced: {
        const SpriteBorder& b = _sprite.border;
        if (b.isZero()) {
            DrawRegion(tex, src, r, c);
            break;
        }
        const float unitsPerPixel = 100.0f / _sprite.pixelsPerUnit;
        // Borders shrink together when the rectangle is smaller than both of them.
        float l = b.left * unitsPerPixel, rr = b.right * unitsPerPixel;
        float bot = b.bottom * unitsPerPixel, top = b.top * unitsPerPixel;
        // Borders of 30 and 30 in a width of 40 are scaled by 40 / 60 to 20 each, which leaves the
        // middle column empty instead of letting the sides overlap. The source borders keep their
        // full size.
        if (l + rr > r.width && l + rr > 0.0f) {
            const float k = r.width / (l + rr);
            l *= k;
            rr *= k;
        }
        if (bot + top > r.height && bot + top > 0.0f) {
            const float k = r.height / (bot + top);
            bot *= k;
            top *= k;
        }
        // Columns and rows of the destination (y up) and of the source (y down from the top).
        const float dx[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
        const float dy[4] = {r.yMin(), r.yMin() + bot, r.yMax() - top, r.yMax()};
        const float sx[4] = {src.xMin(), src.xMin() + b.left, src.xMax() - b.right, src.xMax()};
        const float sy[4] = {src.yMax(), src.yMax() - b.bottom, src.yMin() + b.top, src.yMin()};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                const Rect d = Rect::MinMaxRect(dx[col], dy[row], dx[col + 1], dy[row + 1]);
                // Row 0 is the bottom one, and sy falls as the row rises, so sy[row + 1] is the
                // smaller value and goes in as the minimum.
                const Rect s = Rect::MinMaxRect(sx[col], sy[row + 1], sx[col + 1], sy[row]);
                DrawRegion(tex, s, d, c);
            }
        }
        break;
    }
    }
}

} // namespace engine
