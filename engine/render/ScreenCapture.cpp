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
#include <functional>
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

/// Writes row y of the picture as width RGBA quadruplets into `rgba`; called from several
/// threads at once for different rows.
using RowWriter = std::function<void(int y, unsigned char* rgba)>;

/// An RGBA PNG of the rows `row` gives (top row first), written to `out`. Rows are stored
/// unfiltered and deflated at zlib's fastest level, in pieces of rows compressed side by side on
/// the compute pool (each piece also fetches its own rows) and written one after the other as
/// one zlib stream (each piece but the last ends on a byte boundary, with a sync flush): a
/// 1280x720 screenshot takes a few milliseconds instead of the 40 of libpng's default filtering
/// and compression, for a file about a quarter larger. False when zlib fails; the stream's state
/// is left to the caller.
bool WritePng(int width, int height, const RowWriter& row, std::ostream& out) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // Pieces of 32 to 96 rows, about two for each thread (a machine of few cores keeps 96).
    const int threads = static_cast<int>(WorkerPool::Compute().threadCount()) + 1;
    const int rowsPerPiece = std::clamp((height + 2 * threads - 1) / (2 * threads), 32, 96);
    const int pieces = (height + rowsPerPiece - 1) / rowsPerPiece;
    std::vector<std::vector<unsigned char>> deflated(static_cast<std::size_t>(pieces));
    std::vector<uLong> adlers(static_cast<std::size_t>(pieces));
    std::vector<uLong> crcs(static_cast<std::size_t>(pieces));
    std::vector<char> failed(static_cast<std::size_t>(pieces), 0);
    ParallelFor(WorkerPool::Compute(), static_cast<std::size_t>(pieces), static_cast<std::size_t>(pieces),
                [&](std::size_t k) {
                    const int y0 = static_cast<int>(k) * rowsPerPiece,
                              y1 = std::min(height, y0 + rowsPerPiece);
                    std::vector<unsigned char> raw(static_cast<std::size_t>(y1 - y0) * (stride + 1));
                    for (int y = y0; y < y1; ++y) {
                        unsigned char* line = raw.data() + static_cast<std::size_t>(y - y0) * (stride + 1);
                        line[0] = 0; // no filter
                        row(y, line + 1);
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
                    crcs[k] = crc32(0, piece.data(), static_cast<uInt>(piece.size()));
                });
    if (std::find(failed.begin(), failed.end(), 1) != failed.end())
        return false;
    // The IDAT chunk: zlib header, the pieces, the Adler-32 of all rows; its CRC joined from the
    // pieces' as the adlers are.
    const unsigned char zlibHeader[] = {0x78, 0x01}; // deflate, 32 KB window, fastest
    uLong adler = adler32(0, nullptr, 0);
    std::size_t size = sizeof zlibHeader + 4;
    for (int k = 0; k < pieces; ++k) {
        const int rows = std::min(height, (k + 1) * rowsPerPiece) - k * rowsPerPiece;
        adler = adler32_combine(adler, adlers[static_cast<std::size_t>(k)],
                                static_cast<z_off_t>(static_cast<std::size_t>(rows) * (stride + 1)));
        size += deflated[static_cast<std::size_t>(k)].size();
    }
    std::vector<unsigned char> trailer;
    PutBigEndian(trailer, static_cast<std::uint32_t>(adler));
    std::vector<unsigned char> head;
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    head.insert(head.end(), {'I', 'D', 'A', 'T', zlibHeader[0], zlibHeader[1]});
    uLong crc = crc32(0, head.data() + 4, static_cast<uInt>(head.size() - 4));
    for (int k = 0; k < pieces; ++k)
        crc = crc32_combine(crc, crcs[static_cast<std::size_t>(k)],
                            static_cast<z_off_t>(deflated[static_cast<std::size_t>(k)].size()));
    crc = crc32(crc, trailer.data(), static_cast<uInt>(trailer.size()));
    PutBigEndian(trailer, static_cast<std::uint32_t>(crc));

    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> start(std::begin(kSignature), std::end(kSignature));
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(start, "IHDR", header.data(), header.size());
    start.insert(start.end(), head.begin(), head.end());
    auto put = [&](const std::vector<unsigned char>& bytes) {
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    put(start);
    for (const std::vector<unsigned char>& piece : deflated)
        put(piece);
    put(trailer);
    std::vector<unsigned char> end;
    PutChunk(end, "IEND", nullptr, 0);
    put(end);
    return true;
}

/// Writes the PNG file, making its folder when needed, with checked file calls, so that a full
/// disk or an unwritable place is an error naming the file.
Status SavePng(const std::string& path, int width, int height, const RowWriter& row) {
    if (width <= 0 || height <= 0)
        return Status::Fail("cannot write screenshot '" + path + "': no pixels");
    const std::filesystem::path file(path);
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out && !WritePng(width, height, row, out))
        return Status::Fail("cannot write screenshot '" + path + "': the PNG compression failed");
    out.flush();
    if (!out)
        return Status::Fail("cannot write screenshot '" + path + "': " + std::strerror(errno));
    return Status::Ok();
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
    return SavePng(path, _width, _height, [&](int y, unsigned char* rgba) {
        std::memcpy(rgba, _data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(_width),
                    static_cast<std::size_t>(_width) * 4);
    });
}

Status ScreenCapture::SaveNow(const std::string& path) {
    auto* s = static_cast<SDL_Surface*>(Graphics::surface());
    if (s == nullptr || SDL_MUSTLOCK(s) ||
        (s->format->format != SDL_PIXELFORMAT_ARGB8888 && s->format->format != SDL_PIXELFORMAT_RGB888)) {
        Result<Pixels> pixels = CaptureNow();
        if (!pixels.ok())
            return Status::Fail("cannot write screenshot '" + path + "': " + pixels.error());
        return pixels->SavePNG(path);
    }
    // The software framebuffer, each row turned into RGBA by the piece that compresses it (an
    // RGB888 one reads back opaque, as CaptureNow reads it).
    const bool opaque = s->format->format == SDL_PIXELFORMAT_RGB888;
    return SavePng(path, s->w, s->h, [&](int y, unsigned char* rgba) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < s->w; ++x, rgba += 4) {
            const std::uint32_t p = in[x];
            rgba[0] = static_cast<unsigned char>(p >> 16);
            rgba[1] = static_cast<unsigned char>(p >> 8);
            rgba[2] = static_cast<unsigned char>(p);
            rgba[3] = opaque ? 255 : static_cast<unsigned char>(p >> 24);
        }
    });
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
    for (const std::string& path : paths) {
        if (Status st = SaveNow(path); !st.ok())
            Application::Fail(st.error());
        else
            Log::Info("screenshot written to " + path);
    }
}

void ScreenCapture::ClearPending() { Pending().clear(); }

} // namespace engine
