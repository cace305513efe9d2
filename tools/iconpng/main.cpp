// pawbolt_iconpng SVG SIZE OUT.png: renders the game's SVG icon as a square PNG for the icon theme
// folders (share/icons/hicolor/<size>x<size>/apps). Build-time tool.
#include <SDL.h>
#include <SDL_image.h>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string_view>

int main(int argc, char** argv) {
    // Wrong arguments exit with 2, and files that cannot be read or written exit with 1.
    if (argc != 4) {
        std::fprintf(stderr, "usage: pawbolt_iconpng SVG SIZE OUT.png\n");
        return 2;
    }
    int size = 0;
    const std::string_view sizeText(argv[2]);
    auto [ptr, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
    // The whole text must be a number: "64px" parses as 64 but leaves ptr short of the end, so it
    // is refused.
    if (ec != std::errc() || ptr != sizeText.data() + sizeText.size() || size < 16 || size > 1024) {
        std::fprintf(stderr, "pawbolt_iconpng: SIZE must be 16 to 1024 pixels, not '%s'\n", argv[2]);
        return 2;
    }
    // The SVG loader leaves the stream open, so it is closed below whether or not loading worked.
    SDL_RWops* rw = SDL_RWFromFile(argv[1], "rb");
    SDL_Surface* surface = rw != nullptr ? IMG_LoadSizedSVG_RW(rw, size, size) : nullptr;
    if (rw != nullptr)
        SDL_RWclose(rw);
    if (surface == nullptr) {
        std::fprintf(stderr, "pawbolt_iconpng: %s: cannot be read as SVG (%s)\n", argv[1], IMG_GetError());
        return 1;
    }
    std::error_code fsError;
    // The error is not checked here, because a missing folder makes the save fail, and that is
    // reported.
    std::filesystem::create_directories(std::filesystem::path(argv[3]).parent_path(), fsError);
    const int saved = IMG_SavePNG(surface, argv[3]);
    SDL_FreeSurface(surface);
    if (saved != 0) {
        std::fprintf(stderr, "pawbolt_iconpng: %s: cannot be written (%s)\n", argv[3], IMG_GetError());
        return 1;
    }
    return 0;
}
