#pragma once

#include "engine/core/Result.h"
#include "engine/render/Rect.h"

#include <memory>
#include <string>

namespace engine {

class Texture;

/// One rasterised character: where it sits in a glyph atlas and how far it moves the pen.
/// Sizes in pixels of the size it was made for.
struct Glyph {
    Texture* atlas = nullptr;
    Rect source; // in the atlas, top-left origin
    float advance = 0.0f;
};

/// The interface's typeface (regular and bold), rasterised glyph by glyph into shared atlas
/// textures at the pixel sizes text is drawn at, so that labels are crisp at any scale and
/// cost no allocation once their characters have been seen. Main thread only.
class Font {
public:
    /// Opens the two font files. A missing or unreadable file is an error naming it.
    static Status Load(const std::string& regularFile, const std::string& boldFile);
    static void Unload();
    static bool isLoaded();

    /// The glyph of a character at a pixel size (clamped to 4..256); a character the font lacks
    /// shows as '?'. nullptr when no font is loaded.
    static const Glyph* GetGlyph(char32_t codePoint, int pixelSize, bool bold);
    /// Line metrics at a pixel size: distance between baselines, and the height of a glyph box.
    static float LineSkip(int pixelSize, bool bold);
    static float Height(int pixelSize, bool bold);
    /// The kerning adjustment between two characters, in pixels.
    static float Kerning(char32_t previous, char32_t codePoint, int pixelSize, bool bold);

    static std::size_t glyphCount();
    static std::size_t atlasCount();
};

} // namespace engine
