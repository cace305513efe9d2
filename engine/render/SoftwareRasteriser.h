#pragma once

#include "engine/core/Color.h"

#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

namespace engine {

/// A rectangle of whole pixels (x right, y down), max edges excluded.
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};

/// Where software drawing lands: 32-bit pixels 0xAARRGGBB (the alpha byte may be ignored by the
/// owner, as in an RGB888 framebuffer), `pitch` pixels per row. Draws stay inside the clip
/// rectangle, which the owner keeps inside width x height.
struct SoftwareTarget {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    PixelRect clip;
};

/// The allocator of picture pixels: a polymorphic allocator whose elements made without a value
/// are left unset (default-initialised), so that a picture about to be overwritten whole is not
/// cleared first (SoftwareImage::ResetUnset). Filling with a value clears as usual.
template <class T> class PixelAllocator : public std::pmr::polymorphic_allocator<T> {
public:
    using std::pmr::polymorphic_allocator<T>::polymorphic_allocator;
    using std::pmr::polymorphic_allocator<T>::construct;
    PixelAllocator() = default;
    PixelAllocator(const std::pmr::polymorphic_allocator<T>& other) noexcept // NOLINT: a conversion
        : std::pmr::polymorphic_allocator<T>(other) {}
    template <class U> void construct(U* p) noexcept(noexcept(U())) { ::new (static_cast<void*>(p)) U; }
    PixelAllocator select_on_container_copy_construction() const { return PixelAllocator(); }
};

/// A picture in premultiplied alpha (0xAARRGGBB with each colour already multiplied by its alpha),
/// with, for every row, the columns that hold anything (begin..end) and the longest fully opaque
/// run inside them (opaqueBegin..opaqueEnd), so that drawing skips empty parts and copies solid
/// ones. Buffers only grow: refilling an image of the same or a smaller size allocates nothing.
struct SoftwareImage {
    struct Row {
        std::int32_t begin = 0;
        std::int32_t end = 0;
        std::int32_t opaqueBegin = 0;
        std::int32_t opaqueEnd = 0;
    };
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t, PixelAllocator<std::uint32_t>>
        pixels; // width x height, rows top first, no padding
    std::pmr::vector<Row> rows;

    SoftwareImage() = default;
    /// An image whose buffers come from `memory` (the resampled pictures' arena).
    explicit SoftwareImage(std::pmr::memory_resource* memory) : pixels(memory), rows(memory) {}

    /// Makes the image width x height, every pixel transparent.
    void Reset(int width, int height);
    /// Makes the image width x height with every row's spans empty but the pixels unset (what
    /// the buffer held, or zero pages for a new block of PictureMemory), for a caller that
    /// writes every row it will read (StoreStraight, PutBlock) before any is drawn.
    void ResetUnset(int width, int height);
    /// Premultiplies straight-alpha ARGB8888 pixels (pitch in bytes) into the block at (x, y) and
    /// updates the row spans. The block must lie inside the image.
    void StoreStraight(int x, int y, int w, int h, const void* straightArgb, int pitchBytes);
    /// Copies a premultiplied block into this image with its top left at (x, y) and updates the
    /// spans of the rows it covers. The block must lie inside the image.
    void PutBlock(const SoftwareImage& block, int x, int y);
    /// Recomputes the spans of rows y0..y1-1 from the pixels.
    void UpdateRows(int y0, int y1);
    std::size_t bytes() const {
        return pixels.capacity() * sizeof(std::uint32_t) + rows.capacity() * sizeof(Row);
    }
    SoftwareTarget AsTarget();
    /// Gives the buffers back to where they came from (the image becomes 0 x 0).
    void Release();
};

/// A colour multiplied into drawn pixels, as premultiplied bytes (colour times alpha, and alpha).
struct SoftwareTint {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    /// From a straight-alpha colour, each channel clamped to 0..1 and rounded to a byte first.
    static SoftwareTint From(Color color);
    constexpr bool isIdentity() const { return r == 255 && g == 255 && b == 255 && a == 255; }
    /// The tint as an opaque-or-not premultiplied pixel (for fills).
    constexpr std::uint32_t pixel() const {
        return (std::uint32_t{a} << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
    }
};

/// A textured parallelogram in target pixels: its centre, and the vectors from one side to the
/// other along the picture's width (u) and height (v, top to bottom of the picture).
struct SoftwareQuad {
    double cx = 0.0;
    double cy = 0.0;
    double ux = 0.0;
    double uy = 0.0;
    double vx = 0.0;
    double vy = 0.0;
};

/// Column or row sampling positions reused between draws, so drawing allocates nothing once
/// they have grown to the largest draw.
struct SoftwareScratch {
    struct Tap {
        std::int32_t i0;
        std::int32_t i1;
        std::int32_t weight; // of i1, 0..255
    };
    std::vector<Tap> columns;
};

/// The engine's own drawing into memory, used offscreen and when no accelerated renderer
/// exists: premultiplied "over" blending, bilinear sampling clamped to the source region,
/// integer fixed-point arithmetic, SSE2 on x86-64 and a plain C++ version elsewhere that gives
/// the same bytes. Pixel centres decide coverage: a pixel is drawn when its centre lies inside
/// the quad. Nothing here allocates except the scratch buffers growing.
class SoftwareRasteriser {
public:
    /// Fills the whole target (not just the clip) with one pixel value, no blending; in `pieces`
    /// strips of rows shared with the compute pool when above 1 (see DrawScaled).
    static void Clear(SoftwareTarget& target, std::uint32_t argb, std::size_t pieces = 1);
    /// Blends a tint colour over a rectangle.
    static void FillRect(SoftwareTarget& target, PixelRect rect, SoftwareTint color);
    /// Draws a region of an image pixel for pixel with its top left at (x, y).
    static void Blit(SoftwareTarget& target, const SoftwareImage& image, PixelRect source, int x, int y,
                     SoftwareTint tint);
    /// Draws a region of an image stretched over a rectangle, mirrored when asked, sampling
    /// bilinearly at the destination pixel centres.
    /// With `pieces` above 1 the rows are shared out in that many strips between the calling
    /// thread and the compute pool (WorkerPool::Compute, which allocates: for frames that may), each
    /// pixel made exactly as on one thread.
    static void DrawScaled(SoftwareTarget& target, const SoftwareImage& image, PixelRect source,
                           PixelRect destination, bool flipX, bool flipY, SoftwareTint tint,
                           SoftwareScratch& scratch, std::size_t pieces = 1);
    /// Draws a region of an image over any parallelogram (rotation, mirroring, scale).
    static void DrawQuad(SoftwareTarget& target, const SoftwareImage& image, PixelRect source,
                         const SoftwareQuad& quad, SoftwareTint tint);
    /// The whole pixels a quad may touch.
    static PixelRect QuadBounds(const SoftwareQuad& quad);
};

} // namespace engine
