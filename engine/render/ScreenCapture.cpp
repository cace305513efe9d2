#include "engine/render/ScreenCapture.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace engine {
namespace {

std::vector<std::string>& Pending() {
    static std::vector<std::string> paths;
    return paths;
}

/// An SDL stream that appends what is written to a byte buffer: the PNG is made in memory and
/// written with checked file calls, so a full disk or an unwritable place is an error (a PNG
/// written straight to a file reported success on /dev/full).
SDL_RWops* BufferStream(std::vector<unsigned char>& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (rw == nullptr)
        return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(
            static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // Only "where am I" is asked; the stream always stands at its end.
        const auto size =
            static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
        return (whence == RW_SEEK_CUR && offset == 0) || (whence == RW_SEEK_END && offset == 0) ? size : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1);
        const auto* p = static_cast<const unsigned char*>(data);
        out->insert(out->end(), p, p + size * count);
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

} // namespace

Pixels::Pixels(int width, int height, std::vector<Color32> topRowFirst)
    : _width(width), _height(height), _data(std::move(topRowFirst)) {}

Color32 Pixels::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return {};
    return _data[static_cast<std::size_t>(_height - 1 - y) * static_cast<std::size_t>(_width) +
                 static_cast<std::size_t>(x)];
}

Status Pixels::SavePNG(const std::string& path) const {
    if (_width <= 0 || _height <= 0)
        return Status::Fail("cannot write screenshot '" + path + "': no pixels");
    const std::filesystem::path file(path);
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Color32*>(_data.data()), _width, _height,
                                                        32, _width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr)
        return Status::Fail("cannot write screenshot '" + path + "': " + SDL_GetError());
    std::vector<unsigned char> png;
    SDL_RWops* stream = BufferStream(png);
    const int rc = stream != nullptr ? IMG_SavePNG_RW(s, stream, 1) : -1;
    SDL_FreeSurface(s);
    if (rc != 0)
        return Status::Fail("cannot write screenshot '" + path + "': " + IMG_GetError());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.flush();
    if (!out)
        return Status::Fail("cannot write screenshot '" + path + "': " + std::strerror(errno));
    return Status::Ok();
}

void ScreenCapture::CaptureScreenshot(std::string path) { Pending().push_back(std::move(path)); }

Result<Pixels> ScreenCapture::CaptureNow() {
    if (auto* s = static_cast<SDL_Surface*>(Graphics::surface())) {
        // The software back end's framebuffer (an RGB888 one reads back opaque).
        std::vector<Color32> data(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
        if (SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, SDL_PIXELFORMAT_RGBA32,
                              data.data(), s->w * 4) != 0)
            return Result<Pixels>::Fail(std::string("cannot read the pixels back: ") + SDL_GetError());
        return Result<Pixels>::Ok(Pixels(s->w, s->h, std::move(data)));
    }
    auto* renderer = static_cast<SDL_Renderer*>(Graphics::device());
    if (renderer == nullptr)
        return Result<Pixels>::Fail("nothing is drawn (no render module, or --no-render)");
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return Result<Pixels>::Fail(std::string("cannot read the target's size: ") + SDL_GetError());
    std::vector<Color32> data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    SDL_RenderSetClipRect(renderer, nullptr);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, data.data(), w * 4) != 0)
        return Result<Pixels>::Fail(std::string("cannot read the pixels back: ") + SDL_GetError());
    return Result<Pixels>::Ok(Pixels(w, h, std::move(data)));
}

void ScreenCapture::WritePending() {
    if (Pending().empty())
        return;
    std::vector<std::string> paths;
    paths.swap(Pending());
    Result<Pixels> pixels = CaptureNow();
    for (const std::string& path : paths) {
        if (!pixels.ok()) {
            Application::Fail("cannot write screenshot '" + path + "': " + pixels.error());
            continue;
        }
        if (Status st = pixels->SavePNG(path); !st.ok())
            Application::Fail(st.error());
        else
            Log::Info("screenshot written to " + path);
    }
}

void ScreenCapture::ClearPending() { Pending().clear(); }

} // namespace engine
