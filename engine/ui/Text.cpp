/*
 * Turns a label's string into placed glyphs and draws them. Reparse decodes the string into styled
 * characters, BreakLines cuts those into lines measured in raster pixels, and Layout places the
 * glyphs in canvas units for OnDraw. Setters that affect the layout only raise a dirty flag, and
 * the work waits until a size, a line count, the glyphs or a draw is asked for. A parse also marks
 * the layout dirty, so the parse flag is the stronger of the two. The line list is shared by
 * measuring and layout, so whoever overwrites it must leave the layout marked dirty.
 */
#include "engine/ui/Text.h"

#include "engine/core/Transform.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Text::SetText(std::string text) {
    if (text == _text)
        return;
    _text = std::move(text);
    _parseDirty = true;
}
void Text::SetFontSize(int size) {
    // At least 1, so that the canvas-per-pixel factor in Layout, which divides the rectangle's
    // width, is never zero.
    _fontSize = std::max(1, size);
    _layoutDirty = true;
}
void Text::SetBold(bool bold) {
    _bold = bold;
    // Boldness is stored in each parsed character, so a new layout alone would keep the old style.
    _parseDirty = true;
}
void Text::SetAlignment(TextAnchor a) {
    _alignment = a;
    _layoutDirty = true;
}
void Text::SetHorizontalOverflow(HorizontalOverflow o) {
    _horizontal = o;
    _layoutDirty = true;
}
void Text::SetVerticalOverflow(VerticalOverflow o) {
    _vertical = o;
    _layoutDirty = true;
}
void Text::SetSupportRichText(bool value) {
    _richText = value;
    _parseDirty = true;
}
void Text::SetLineSpacing(float spacing) {
    _lineSpacing = spacing;
    _layoutDirty = true;
}

// Makes no glyphs itself: Layout does when the pixel size differs from the last one, which starts
// at 0, so the first layout counts as a change.
void Text::PrepareFor(std::string_view characters, std::size_t longest) {
    _preparedCharacters.assign(characters);
    _chars.reserve(longest);
    _decoded.reserve(longest);
    _placed.reserve(longest);
    _lines.reserve(2);
    _layoutDirty = true;
}

void Text::Reparse() {
    _chars.clear();
    // Text without a tag (a score, a count) is one plain run, decoded in place: a label whose
    // number changes every frame allocates nothing once its storage has grown.
    if (!_richText || _text.find('<') == std::string::npos) {
        _decoded.clear();
        RichText::DecodeUtf8(_text, _decoded);
        for (char32_t c : _decoded)
            _chars.push_back({c, _bold, false, Color::white()});
        _parseDirty = false;
        _layoutDirty = true;
        return;
    }
    // A tag can add boldness but not remove the label's own. White only fills the colour of an
    // untinted character; OnDraw uses the label's colour there.
    for (const TextRun& run : RichText::Parse(_text, _richText)) {
        _decoded.clear();
        RichText::DecodeUtf8(run.text, _decoded);
        for (char32_t c : _decoded)
            _chars.push_back(
                {c, run.bold || _bold, run.color.has_value(), run.color.value_or(Color::white())});
    }
    _parseDirty = false;
    _layoutDirty = true;
}

// Takes the larger axis scale, without its sign so that mirrored text keeps its size; a scale of
// zero counts as 1. Size 32 at scale 1.5 gives 48 pixels, and at scale 0.05 the rounded 2 is
// raised to 4.
int Text::RasterSize() const {
    const Vector3 s = transform().lossyScale();
    const float scale = std::max(std::fabs(s.x), std::fabs(s.y));
    return std::clamp(
        static_cast<int>(std::lround(static_cast<float>(_fontSize) * (scale > 0.0f ? scale : 1.0f))), 4, 256);
}

// Fills lines greedily; maxWidth is in raster pixels at size px. The final emit runs even for
// empty text, so there is at least one line, and "a\n" gives two, the second empty.
void Text::BreakLines(float maxWidth, int px) {
    _lines.clear();
    std::size_t lineStart = 0;
    // The largest value means that the current line has no space to break at yet.
    std::size_t lastSpace = std::numeric_limits<std::size_t>::max();
    float x = 0.0f;
    auto advance = [&](std::size_t i) {
        const Glyph* g = Font::GetGlyph(_chars[i].code, px, _chars[i].bold);
        float a = g != nullptr ? g->advance : 0.0f;
        if (i > lineStart)
            a += Font::Kerning(_chars[i - 1].code, _chars[i].code, px, _chars[i].bold);
        return a;
    };
    auto widthOf = [&](std::size_t begin, std::size_t end) {
        while (end > begin && _chars[end - 1].code == U' ')
            --end; // trailing spaces take no room
        float w = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            const Glyph* g = Font::GetGlyph(_chars[i].code, px, _chars[i].bold);
            w += g != nullptr ? g->advance : 0.0f;
            if (i > begin)
                w += Font::Kerning(_chars[i - 1].code, _chars[i].code, px, _chars[i].bold);
        }
        return w;
    };
    auto emit = [&](std::size_t begin, std::size_t end) {
        _lines.push_back({begin, end, widthOf(begin, end)});
    };
    for (std::size_t i = 0; i < _chars.size(); ++i) {
        const char32_t c = _chars[i].code;
        if (c == U'\n') {
            emit(lineStart, i);
            lineStart = i + 1;
            x = 0.0f;
            lastSpace = std::numeric_limits<std::size_t>::max();
            continue;
        }
        const float a = advance(i);
        // A space never forces a break, it may hang over the edge. A line takes at least one
        // character, so even a width of zero moves forward.
        if (c != U' ' && x + a > maxWidth && i > lineStart) {
            if (lastSpace != std::numeric_limits<std::size_t>::max() && lastSpace >= lineStart) {
                // The space itself belongs to neither line. With 10-pixel glyphs, no kerning and a
                // limit of 45, "ab cd" overflows at d (40 + 10): "ab" is emitted, the next line
                // starts at c, and x becomes 10 + 10 = 20.
                emit(lineStart, lastSpace);
                lineStart = lastSpace + 1;
            } else {
                // A word longer than the line is cut before the character that does not fit.
                emit(lineStart, i);
                lineStart = i;
            }
            lastSpace = std::numeric_limits<std::size_t>::max();
            x = widthOf(lineStart, i);
            x += advance(i);
            continue;
        }
        if (c == U' ')
            lastSpace = i;
        x += a;
    }
    emit(lineStart, _chars.size());
}

// The pixel size and rectangle are compared here because both can change without a setter of this
// class being called.
void Text::Layout(bool force) {
    if (_parseDirty)
        Reparse();
    const RectTransform* rt = rectTransform();
    const Rect r = rt != nullptr ? rt->rect() : Rect{};
    const int px = RasterSize();
    if (!force && !_layoutDirty && px == _lastPx && r == _lastRect)
        return;
    // Must come before _lastPx is updated, or the change of size would go unnoticed.
    if (px != _lastPx && Font::isLoaded())
        for (char c : _preparedCharacters)
            Font::GetGlyph(static_cast<unsigned char>(c), px, _bold);
    _lastPx = px;
    _lastRect = r;
    _layoutDirty = false;
    _placed.clear();
    if (!Font::isLoaded()) {
        _lines.clear();
        return;
    }
    // Canvas units per raster pixel: font size 32 rasterised at 48 gives 0.667, so an advance of
    // 24 pixels moves the pen 16 units.
    const float toLocal = static_cast<float>(_fontSize) / static_cast<float>(px);
    // The rectangle's width in raster pixels, with a little slack so that rounding does not wrap a
    // line that fits exactly.
    const float maxWidth = _horizontal == HorizontalOverflow::Wrap ? r.width / toLocal + 0.01f
                                                                   : std::numeric_limits<float>::infinity();
    BreakLines(maxWidth, px);

    const float lineHeight = Font::LineSkip(px, _bold) * _lineSpacing * toLocal;
    const float glyphHeight = Font::Height(px, _bold) * toLocal;
    const std::size_t count = _lines.size();
    const float blockHeight = count > 0 ? lineHeight * static_cast<float>(count - 1) + glyphHeight : 0.0f;
    // Relies on TextAnchor listing its values row by row, three to a row: MiddleRight is 5, so
    // column 2 and row 1.
    const int column = static_cast<int>(_alignment) % 3;
    const int row = static_cast<int>(_alignment) / 3;
    // The upper edge of the first line, with y pointing up. In the middle row, a block of 60 in a
    // rectangle of 100 starts 20 below the top.
    float top = row == 0   ? r.yMax()
                : row == 1 ? r.yMax() - (r.height - blockHeight) * 0.5f
                           : r.yMin() + blockHeight;
    for (const Line& line : _lines) {
        // Drops whole lines whose bottom passes the lower edge by more than half a unit, but keeps
        // the first. Dropped lines stay in _lines, so lineCount and preferredHeight still count
        // them.
        if (_vertical == VerticalOverflow::Truncate && top - glyphHeight < r.yMin() - 0.5f &&
            &line != &_lines[0])
            break;
        const float w = line.width * toLocal;
        float x = column == 0 ? r.xMin() : column == 1 ? r.xMin() + (r.width - w) * 0.5f : r.xMax() - w;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Char& ch = _chars[i];
            const Glyph* g = Font::GetGlyph(ch.code, px, ch.bold);
            if (g == nullptr)
                continue;
            if (i > line.begin)
                x += Font::Kerning(_chars[i - 1].code, ch.code, px, ch.bold) * toLocal;
            // A glyph without an atlas only moves the pen. OnDraw relies on this, as it
            // dereferences the atlas of each placed glyph.
            if (g->atlas != nullptr) {
                const Rect local{x, top - g->source.height * toLocal, g->source.width * toLocal,
                                 g->source.height * toLocal};
                _placed.push_back({g, local, ch.color, ch.tinted});
            }
            x += g->advance * toLocal;
        }
        top -= lineHeight;
    }
}

float Text::preferredWidth() {
    if (_parseDirty)
        Reparse();
    if (!Font::isLoaded())
        return 0.0f;
    const int px = RasterSize();
    BreakLines(std::numeric_limits<float>::infinity(), px);
    float w = 0.0f;
    for (const Line& l : _lines)
        w = std::max(w, l.width);
    // The unwrapped lines have replaced those of the last layout, so the next Layout must break
    // them again.
    _layoutDirty = true;
    return w * static_cast<float>(_fontSize) / static_cast<float>(px);
}

// Forces a layout so that _lines and _lastPx are current, then applies the block height formula of
// Layout. No lines means that no font is loaded; empty text still has the height of one line.
float Text::preferredHeight() {
    Layout(true);
    if (_lines.empty())
        return 0.0f;
    const int px = _lastPx;
    const float toLocal = static_cast<float>(_fontSize) / static_cast<float>(px);
    return (Font::LineSkip(px, _bold) * _lineSpacing * static_cast<float>(_lines.size() - 1) +
            Font::Height(px, _bold)) *
           toLocal;
}

int Text::lineCount() {
    Layout(false);
    return static_cast<int>(_lines.size());
}

// The next layout refills this same vector, so copy what must outlast it.
const std::vector<Text::PlacedGlyph>& Text::placedGlyphs() {
    Layout(false);
    return _placed;
}

// Neither the rim nor the shadow marks the layout dirty: both are offsets applied while drawing. A
// negative width becomes 0.
void Text::SetOutline(Color color, float width) {
    _outlineColor = color;
    _outlineWidth = width > 0.0f ? width : 0.0f;
}

void Text::SetShadow(Color color, Vector2 offset) {
    _shadowColor = color;
    _shadowOffset = offset;
}

void Text::OnDraw(float alpha) {
    Layout(false);
    const Color base = DrawColor(alpha);
    if (base.a <= 0.0f)
        return;
    // Shadow and rim first, each a copy of the glyphs in one colour: eight copies around the
    // text make the rim, so no glyph atlas of its own is needed.
    auto copies = [&](Color color, Vector2 offset) {
        // Fades with the label, so a half-transparent text does not keep a solid rim or shadow.
        const Color c{color.r, color.g, color.b, color.a * base.a};
        for (const PlacedGlyph& p : _placed) {
            Rect r = p.local;
            r.x += offset.x;
            r.y += offset.y;
            DrawRegion(*p.glyph->atlas, p.glyph->source, r, c);
        }
    };
    if (_shadowColor.a > 0.0f)
        copies(_shadowColor, _shadowOffset);
    if (_outlineWidth > 0.0f) {
        const float w = _outlineWidth;
        // About 1 / sqrt(2), which puts the diagonal copies at the same distance as the straight
        // ones: width 2 gives 1.414 on each axis.
        const float d = w * 0.7071f;
        for (Vector2 o : {Vector2{w, 0}, Vector2{-w, 0}, Vector2{0, w}, Vector2{0, -w}, Vector2{d, d},
                          Vector2{-d, d}, Vector2{d, -d}, Vector2{-d, -d}})
            copies(_outlineColor, o);
    }
    for (const PlacedGlyph& p : _placed) {
        Color c = base;
        // A tag's colour replaces the label's colour but still takes the state tint and the
        // label's overall alpha.
        if (p.tinted)
            c = Color{p.color.r * stateTint().r, p.color.g * stateTint().g, p.color.b * stateTint().b,
                      p.color.a * base.a};
        DrawRegion(*p.glyph->atlas, p.glyph->source, p.local, c);
    }
}

} // namespace engine
