/*
 * Rasterises characters on first use and packs them into atlas textures that all text shares. A
 * lookup searches the cache first; on a miss it sets the face to the wanted size, renders the
 * character, finds room on the last atlas and copies the pixels there. Everything lives in one
 * state object, so lookups give results only after Load succeeds, and Unload invalidates the glyph
 * pointers handed out before it.
 */
#include "engine/ui/Font.h"

#include "engine/render/Texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <vector>

namespace engine {
namespace {

constexpr int kAtlasSize = 1024;
constexpr int kPadding = 1;

struct Metrics {
    float lineSkip = 0.0f;
    float height = 0.0f;
};

struct FontState {
    TTF_Font* faces[2] = {nullptr, nullptr};
    bool ttfStarted = false;
    int currentSize[2] = {0, 0};
    std::unordered_map<std::uint64_t, Glyph> glyphs;
    std::unordered_map<std::uint64_t, Metrics> metrics;
    std::vector<std::shared_ptr<Texture>> atlases;
    // The next free spot on the last atlas and the tallest block on its current shelf. Earlier
    // atlases get no more blocks but must stay alive, because cached glyphs point to them.
    int penX = 0, penY = 0, shelfHeight = 0;
    std::vector<Color32> scratch;
};

FontState& F() {
    static FontState f;
    return f;
}

int ClampSize(int px) { return std::clamp(px, 4, 256); }

// One open face serves every size, so it has to be switched to the wanted size before it measures
// or renders; currentSize saves the switch when it already matches.
TTF_Font* Face(int px, bool bold) {
    FontState& f = F();
    const int i = bold && f.faces[1] != nullptr ? 1 : 0;
    TTF_Font* face = f.faces[i];
    if (face != nullptr && f.currentSize[i] != px) {
        TTF_SetFontSize(face, px);
        f.currentSize[i] = px;
    }
    return face;
}

// Gives each value its own bits: code point in 0 to 20, size in 21 to 29, bold in 30. The size
// must be clamped first, as 256 still fits nine bits but 512 would spill into the bold bit. 'A'
// (65) at 16 pixels regular gives 16 * 2097152 + 65 = 33554497.
std::uint64_t Key(char32_t cp, int px, bool bold) {
    return static_cast<std::uint64_t>(cp) | (static_cast<std::uint64_t>(px) << 21) |
           (static_cast<std::uint64_t>(bold ? 1 : 0) << 30);
}

/// Finds room for a w x h block, opening a new atlas when the current one is full.
Texture* Place(int w, int h, int& x, int& y) {
    FontState& f = F();
    // With the pen at 1000, a block 30 wide needs 1000 + 30 + 1 = 1031 > 1024, so it starts a new
    // shelf below the tallest block of the old one.
    if (f.atlases.empty() || f.penX + w + kPadding > kAtlasSize) {
        f.penX = 0;
        f.penY += f.shelfHeight + kPadding;
        f.shelfHeight = 0;
    }
    // Tested even when the shelf did not change, since a taller block may not fit below penY.
    if (f.atlases.empty() || f.penY + h + kPadding > kAtlasSize) {
        f.atlases.push_back(Texture::FromPixels(kAtlasSize, kAtlasSize, {},
                                                "glyph atlas " + std::to_string(f.atlases.size())));
        f.penX = f.penY = f.shelfHeight = 0;
    }
    x = f.penX;
    y = f.penY;
    f.penX += w + kPadding;
    f.shelfHeight = std::max(f.shelfHeight, h);
    return f.atlases.back().get();
}

} // namespace

Status Font::Load(const std::string& regularFile, const std::string& boldFile) {
    Unload();
    FontState& f = F();
    if (TTF_Init() != 0)
        return Status::Fail(std::string("cannot start the font renderer: ") + TTF_GetError());
    f.ttfStarted = true;
    const std::string files[2] = {regularFile, boldFile};
    for (int i = 0; i < 2; ++i) {
        if (!std::filesystem::is_regular_file(files[i])) {
            Unload();
            return Status::Fail("font file '" + files[i] + "' does not exist");
        }
        f.faces[i] = TTF_OpenFont(files[i].c_str(), 16);
        if (f.faces[i] == nullptr) {
            // Copied before Unload, whose library calls could replace the error text.
            const std::string why = TTF_GetError();
            Unload();
            return Status::Fail("cannot open font file '" + files[i] + "': " + why);
        }
        TTF_SetFontHinting(f.faces[i], TTF_HINTING_LIGHT);
        f.currentSize[i] = 16;
    }
    return Status::Ok();
}

void Font::Unload() {
    FontState& f = F();
    for (TTF_Font*& face : f.faces) {
        if (face != nullptr)
            TTF_CloseFont(face);
        face = nullptr;
    }
    f.currentSize[0] = f.currentSize[1] = 0;
    f.glyphs.clear();
    f.metrics.clear();
    f.atlases.clear();
    f.penX = f.penY = f.shelfHeight = 0;
    // Comes after the faces are closed, since they need the library still running.
    if (f.ttfStarted) {
        TTF_Quit();
        f.ttfStarted = false;
    }
}

bool Font::isLoaded() { return F().faces[0] != nullptr; }

const Glyph* Font::GetGlyph(char32_t cp, int pixelSize, bool bold) {
    FontState& f = F();
    if (f.faces[0] == nullptr)
        return nullptr;
    const int px = ClampSize(pixelSize);
    const std::uint64_t key = Key(cp, px, bold);
    if (auto it = f.glyphs.find(key); it != f.glyphs.end())
        return &it->second;
    TTF_Font* face = Face(px, bold);
    char32_t drawn = cp;
    if (!TTF_GlyphIsProvided32(face, drawn))
        drawn = U'?';
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(face, drawn, &minx, &maxx, &miny, &maxy, &advance);
    Glyph g;
    g.advance = static_cast<float>(advance);
    // A space keeps a null atlas and only carries its advance.
    SDL_Surface* s =
        drawn == U' ' ? nullptr : TTF_RenderGlyph32_Blended(face, drawn, SDL_Color{255, 255, 255, 255});
    if (s != nullptr) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (argb != nullptr && argb->w > 0 && argb->h > 0) {
            int x = 0, y = 0;
            g.atlas = Place(argb->w, argb->h, x, y);
            f.scratch.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
            for (int row = 0; row < argb->h; ++row) {
                // Rows are stepped by pitch, as a surface may pad them beyond w * 4 bytes.
                const auto* src = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                                  row * argb->pitch);
                for (int col = 0; col < argb->w; ++col) {
                    Color32& out = f.scratch[static_cast<std::size_t>(row * argb->w + col)];
                    SDL_GetRGBA(src[col], argb->format, &out.r, &out.g, &out.b, &out.a);
                }
            }
            g.atlas->SetPixels(x, y, argb->w, argb->h, f.scratch);
            g.source = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(argb->w),
                        static_cast<float>(argb->h)};
        }
        if (argb != nullptr)
            SDL_FreeSurface(argb);
    }
    // Stored under the requested character, not the drawn one, so a missing character is replaced
    // by '?' once per size and weight. Rehashing does not move map elements, so the pointer holds
    // until Unload.
    return &f.glyphs.emplace(key, g).first->second;
}

static const Metrics* MetricsFor(int pixelSize, bool bold) {
    FontState& f = F();
    if (f.faces[0] == nullptr)
        return nullptr;
    const int px = ClampSize(pixelSize);
    const std::uint64_t key = Key(0, px, bold);
    if (auto it = f.metrics.find(key); it != f.metrics.end())
        return &it->second;
    TTF_Font* face = Face(px, bold);
    Metrics m{static_cast<float>(TTF_FontLineSkip(face)), static_cast<float>(TTF_FontHeight(face))};
    return &f.metrics.emplace(key, m).first->second;
}

float Font::LineSkip(int pixelSize, bool bold) {
    const Metrics* m = MetricsFor(pixelSize, bold);
    return m != nullptr ? m->lineSkip : 0.0f;
}

float Font::Height(int pixelSize, bool bold) {
    const Metrics* m = MetricsFor(pixelSize, bold);
    return m != nullptr ? m->height : 0.0f;
}

float Font::Kerning(char32_t previous, char32_t cp, int pixelSize, bool bold) {
    // A previous of 0 stands for no preceding character, so nothing is adjusted.
    if (F().faces[0] == nullptr || previous == 0)
        return 0.0f;
    return static_cast<float>(TTF_GetFontKerningSizeGlyphs32(Face(ClampSize(pixelSize), bold), previous, cp));
}

std::size_t Font::glyphCount() { return F().glyphs.size(); }
std::size_t Font::atlasCount() { return F().atlases.size(); }

} // namespace engine
