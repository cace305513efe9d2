#include "engine/render/ScreenCapture.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "engine/tasks/ParallelFor.h"
#include "engine/tasks/WorkerPool.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <zlib.h>

namespace engine {
namespace {

std::vector<std::string>& Pending() {
    static std::vector<std::string> paths;
    return paths;
}

void PutBigEndian(std::vector<unsigned char>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(std::vector<unsigned char>& out, const char (&type)[5], const unsigned char* data,
              std::size_t size) {
    PutBigEndian(out, static_cast<std::uint32_t>(size));
    const std::size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    PutBigEndian(out, static_cast<std::uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(size + 4))));
}

/// An RGBA PNG of the pixels (top row first), made in memory. Rows are stored unfiltered and
/// deflated at zlib's fastest level, in pieces of rows compressed side by side on the compute
/// pool and joined into one zlib stream (each piece but the last ends on a byte boundary, with a
/// sync flush): a 1280x720 screenshot takes a few milliseconds instead of the 40 of libpng's
/// default filtering and compression, for a file about a quarter larger. False when zlib fails.
bool EncodePng(int width, int height, const Color32* pixels, std::vector<unsigned char>& out) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    constexpr int kRowsPerPiece = 96;
    const int pieces = (height + kRowsPerPiece - 1) / kRowsPerPiece;
    std::vector<std::vector<unsigned char>> deflated(static_cast<std::size_t>(pieces));
    std::vector<uLong> adlers(static_cast<std::size_t>(pieces));
    std::vector<char> failed(static_cast<std::size_t>(pieces), 0);
    ParallelFor(
        WorkerPool::Compute(), static_cast<std::size_t>(pieces), static_cast<std::size_t>(pieces),
        [&](std::size_t k) {
            const int y0 = static_cast<int>(k) * kRowsPerPiece, y1 = std::min(height, y0 + kRowsPerPiece);
            std::vector<unsigned char> raw(static_cast<std::size_t>(y1 - y0) * (stride + 1));
            for (int y = y0; y < y1; ++y) {
                unsigned char* row = raw.data() + static_cast<std::size_t>(y - y0) * (stride + 1);
                row[0] = 0; // no filter
                std::memcpy(row + 1, pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                            stride);
            }
            adlers[k] = adler32(adler32(0, nullptr, 0), raw.data(), static_cast<uInt>(raw.size()));
            z_stream z{};
            if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                failed[k] = 1;
                return;
            }
            std::vector<unsigned char>& piece = deflated[k];
            piece.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
            z.next_in = raw.data();
            z.avail_in = static_cast<uInt>(raw.size());
            z.next_out = piece.data();
            z.avail_out = static_cast<uInt>(piece.size());
            const bool last = static_cast<int>(k) + 1 == pieces;
            const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
            if (rc != (last ? Z_STREAM_END : Z_OK) || z.avail_in != 0)
                failed[k] = 1;
            piece.resize(piece.size() - z.avail_out);
            deflateEnd(&z);
        });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return false;
    std::vector<unsigned char> stream{0x78, 0x01}; // zlib header: deflate, 32 KB window, fastest
    uLong adler = adler32(0, nullptr, 0);
    for (int k = 0; k < pieces; ++k) {
        const int rows = std::min(height, (k + 1) * kRowsPerPiece) - k * kRowsPerPiece;
        stream.insert(stream.end(), deflated[static_cast<std::size_t>(k)].begin(),
                      deflated[static_cast<std::size_t>(k)].end());
        adler = adler32_combine(adler, adlers[static_cast<std::size_t>(k)],
                                static_cast<z_off_t>(static_cast<std::size_t>(rows) * (stride + 1)));
    }
    PutBigEndian(stream, static_cast<std::uint32_t>(adler));
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.assign(std::begin(kSignature), std::end(kSignature));
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "IDAT", stream.data(), stream.size());
    PutChunk(out, "IEND", nullptr, 0);
    return true;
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
    // Made in memory and written with checked file calls, so a full disk or an unwritable place
    // is an error.
    std::vector<unsigned char> png;
    if (!EncodePng(_width, _height, _data.data(), png))
        return Status::Fail("cannot write screenshot '" + path + "': the PNG compression failed");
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
