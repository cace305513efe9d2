#pragma once

#include "engine/core/Vector2.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Glyph;

/// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

/// A text label in its rectangle: font size in canvas units, colour, alignment, wrapping at the
/// rectangle's width (or overflowing it), and the rich-text subset of RichText. The characters
/// are rasterised at the size they appear on screen. The layout is redone only when the text,
/// its style or its size on screen changes.
class Text : public Graphic {
public:
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    /// For a label whose text changes while it shows (a counter): whenever it lays out at a new
    /// pixel size it also makes the glyphs of these characters (ASCII), and its storage gets room
    /// for texts of `longest` characters now, so that a new value allocates nothing.
    void PrepareFor(std::string_view characters, std::size_t longest);
    /// Canvas units (default 32).
    int fontSize() const { return _fontSize; }
    void SetFontSize(int size);
    bool bold() const { return _bold; }
    void SetBold(bool bold);
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor a);
    HorizontalOverflow horizontalOverflow() const { return _horizontal; }
    void SetHorizontalOverflow(HorizontalOverflow o);
    VerticalOverflow verticalOverflow() const { return _vertical; }
    void SetVerticalOverflow(VerticalOverflow o);
    bool supportRichText() const { return _richText; }
    void SetSupportRichText(bool value);
    /// Multiplies the font's line distance (default 1).
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);

    /// A dark (or light) rim around every character, `width` canvas units wide, drawn under the
    /// text so that it reads on any background; width 0 (the default) draws none.
    void SetOutline(Color color, float width);
    /// A copy of the text in `color` under it, moved by `offset` canvas units (x right, y up);
    /// alpha 0 (the default) draws none.
    void SetShadow(Color color, Vector2 offset);
    float outlineWidth() const { return _outlineWidth; }

    /// The width the text needs on one line per paragraph, and the height it needs wrapped at
    /// the rectangle's width; canvas units.
    float preferredWidth();
    float preferredHeight();
    /// The lines of the last layout (for tests and fitting).
    int lineCount();

    void OnDraw(float alpha) override;

    struct PlacedGlyph {
        const Glyph* glyph;
        Rect local;
        Color color;
        bool tinted; // a <color> tag set it
    };
    /// The laid-out glyphs, in the object's own coordinates (for tests).
    const std::vector<PlacedGlyph>& placedGlyphs();

private:
    struct Char {
        char32_t code;
        bool bold;
        bool tinted;
        Color color;
    };
    struct Line {
        std::size_t begin, end;
        float width;
    };
    void Reparse();
    void Layout(bool force);
    int RasterSize() const;
    void BreakLines(float maxWidth, int px);

    std::string _text;
    int _fontSize = 32;
    bool _bold = false;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalOverflow _horizontal = HorizontalOverflow::Wrap;
    VerticalOverflow _vertical = VerticalOverflow::Truncate;
    bool _richText = true;
    float _lineSpacing = 1.0f;
    Color _outlineColor = Color::black();
    float _outlineWidth = 0.0f;
    Color _shadowColor = Color::clear();
    Vector2 _shadowOffset;

    bool _parseDirty = true;
    bool _layoutDirty = true;
    std::vector<Char> _chars;
    std::vector<char32_t> _decoded;
    std::vector<Line> _lines;
    std::vector<PlacedGlyph> _placed;
    std::string _preparedCharacters;
    int _lastPx = 0;
    Rect _lastRect;
};

} // namespace engine
