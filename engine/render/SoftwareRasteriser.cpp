/*
 * Fills rectangles and draws premultiplied ARGB pictures into a pixel buffer on the CPU, copied
 * one to one, scaled or turned. SoftwareImage keeps, beside its pixels, a span per row that covers
 * what is not transparent and one opaque run inside it. Blit and DrawScaled skip columns by these
 * spans, so they have to be current before a picture is drawn: StoreStraight and PutBlock maintain
 * them, while pixels written through AsTarget need a call to UpdateRows. Clear and DrawScaled can
 * split their rows into bands for the worker pool, and no two bands write the same row.
 */
#include "engine/render/SoftwareRasteriser.h"

#include "engine/tasks/ParallelFor.h"
#include "engine/tasks/WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr std::uint32_t kAlphaMask = 0xFF000000u;

/// x / 255 rounded, exact for x in 0..65025.
constexpr std::uint32_t Div255(std::uint32_t x) {
    // Rounds to nearest without a division: 127 gives 255 >> 8 = 0, and 128 gives (256 + 1) >> 8 =
    // 1.
    x += 128;
    return (x + (x >> 8)) >> 8;
}

constexpr std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFFu; }

// The clamp comes first so that the rounded value fits a byte; 0.5 becomes 127.5 and rounds up to
// 128.
std::uint8_t Byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

/// The part of `r` inside `clip`; zero-sized when they do not meet.
PixelRect Intersect(PixelRect r, PixelRect clip) {
    // When the two do not meet, x0 and y0 may lie outside both, so callers test the size before
    // they use the position.
    const int x0 = std::max(r.x, clip.x), y0 = std::max(r.y, clip.y);
    const int x1 = std::min(r.x + r.w, clip.x + clip.w), y1 = std::min(r.y + r.h, clip.y + clip.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// ---- one pixel in plain C++, for machines without SSE2; the SSE2 code below does the same
// integer arithmetic, so both give the same bytes ----

#if !defined(__SSE2__)
std::uint32_t TintPixel(std::uint32_t p, SoftwareTint t) {
    // Pixel and tint are both premultiplied, so multiplying channel by channel, alpha included,
    // gives a premultiplied result again.
    return (Div255(Channel(p, 24) * t.a) << 24) | (Div255(Channel(p, 16) * t.r) << 16) |
           (Div255(Channel(p, 8) * t.g) << 8) | Div255(Channel(p, 0) * t.b);
}

std::uint32_t OverPixel(std::uint32_t s, std::uint32_t d) {
    // Premultiplied source over destination: s + d * (255 - alpha) / 255. The limit of 255 matters
    // only where a colour channel exceeds its alpha, and mirrors the saturating add in Over4.
    const std::uint32_t ia = 255u - (s >> 24);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<std::uint32_t>(255u, Channel(s, shift) + Div255(Channel(d, shift) * ia)) << shift;
    return out;
}

std::uint32_t BilinearPixel(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11,
                            int fx, int fy) {
    // The two weights of an axis add up to 256, so four equal taps come out unchanged: 255 * 256
    // >> 8 is 255. Both steps cut off the fraction, as Bilinear1 does.
    const std::uint32_t wx1 = static_cast<std::uint32_t>(fx), wx0 = 256u - wx1;
    const std::uint32_t wy1 = static_cast<std::uint32_t>(fy), wy0 = 256u - wy1;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t top = (Channel(p00, shift) * wx0 + Channel(p01, shift) * wx1) >> 8;
        const std::uint32_t bottom = (Channel(p10, shift) * wx0 + Channel(p11, shift) * wx1) >> 8;
        out |= ((top * wy0 + bottom * wy1) >> 8) << shift;
    }
    return out;
}
#endif

#if defined(__SSE2__)

// ---- SSE2: pixels unpacked to 16-bit lanes (B, G, R, A per pixel) ----

inline __m128i Div255x16(__m128i x) {
    // The lanes are used as unsigned 16-bit numbers. The largest product, 65025, reaches 65025 +
    // 128 + 254 = 65407 on the way, so nothing wraps.
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// The pixel fills lanes 0..3 and the other four lanes are zero.
inline __m128i Unpack1(std::uint32_t p) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_setzero_si128());
}

// The tint appears twice because a vector of 16-bit lanes holds two pixels; its order matches the
// unpacked pixels.
inline __m128i TintVector(SoftwareTint t) { return _mm_setr_epi16(t.b, t.g, t.r, t.a, t.b, t.g, t.r, t.a); }

/// Four premultiplied pixels times a tint.
inline __m128i Tint4(__m128i s, __m128i tint) {
    // Two pixels at a time are widened to 16 bits, since a product of two bytes can be as large as
    // 65025. Keeping the low half of each product therefore loses nothing.
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = Div255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), tint));
    const __m128i hi = Div255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), tint));
    return _mm_packus_epi16(lo, hi);
}

/// Four premultiplied pixels over four destination pixels.
inline __m128i Over4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    // Each 32-bit lane gets 255 - alpha, copied into its upper 16 bits and then doubled by the
    // unpacking, so that all four channels of a pixel have the factor. Alpha 55 gives 200, which
    // becomes 0x00C800C8.
    __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
    const __m128i lo = Div255x16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(ia, ia)));
    const __m128i hi = Div255x16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(ia, ia)));
    // The add saturates, so a colour channel larger than its alpha stops at 255 and does not wrap.
    return _mm_adds_epu8(s, _mm_packus_epi16(lo, hi));
}

/// One pixel in lanes 0..3, tinted when asked and blended over *dst.
inline void Store1(std::uint32_t* dst, __m128i px, bool tinted, __m128i tint) {
    if (tinted)
        px = Div255x16(_mm_mullo_epi16(px, tint));
    // Alpha is read after tinting, since the tint can turn an opaque pixel into a translucent one.
    // Zero leaves the destination alone, and 255 replaces it without reading it.
    const int alpha = _mm_extract_epi16(px, 3);
    if (alpha == 0)
        return;
    if (alpha != 255) {
        // Only the low four lanes get the right factor. What the upper lanes hold does not matter,
        // because just the low 32 bits are stored in the end; Bilinear1 relies on this too.
        const __m128i ia =
            _mm_sub_epi16(_mm_set1_epi16(255), _mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)));
        px = _mm_add_epi16(px, Div255x16(_mm_mullo_epi16(Unpack1(*dst), ia)));
    }
    *dst = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(px, px)));
}

inline __m128i Bilinear1(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10, std::uint32_t p11, int fx,
                         int fy) {
    // The left tap goes to lanes 0..3 and the right one to lanes 4..7, so one multiplication
    // weighs both.
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p00)),
                                                       _mm_cvtsi32_si128(static_cast<int>(p01))),
                                    zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(p10)),
                                                          _mm_cvtsi32_si128(static_cast<int>(p11))),
                                       zero);
    const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fx)),
                                          _mm_set1_epi16(static_cast<short>(fx)));
    top = _mm_mullo_epi16(top, wx);
    bottom = _mm_mullo_epi16(bottom, wx);
    // Shifting by 8 bytes brings the right tap's lanes down onto the left one's. The weights add
    // up to 256, so the sum is at most 255 * 256 = 65280 and fits the lane.
    top = _mm_srli_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), 8);
    bottom = _mm_srli_epi16(_mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)), 8);
    // The upper and lower results now sit side by side, and the same step is repeated with the
    // vertical weights. Only lanes 0..3 of the returned vector are meaningful.
    __m128i v = _mm_unpacklo_epi64(top, bottom);
    const __m128i wy = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fy)),
                                          _mm_set1_epi16(static_cast<short>(fy)));
    v = _mm_mullo_epi16(v, wy);
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_si128(v, 8)), 8);
}

/// One premultiplied pixel, tinted when asked, over *dst.
inline void Over1(std::uint32_t* dst, std::uint32_t s, bool tinted, __m128i tint) {
    if (s == 0)
        return;
    Store1(dst, Unpack1(s), tinted, tint);
}

#endif

/// Blends n premultiplied source pixels over dst, tinted when asked; skips groups that are
/// wholly transparent and stores wholly opaque ones without reading dst.
void BlendRow(std::uint32_t* dst, const std::uint32_t* src, int n, SoftwareTint tint) {
    // A tint that changes nothing skips the multiplication.
    const bool tinted = !tint.isIdentity();
    int i = 0;
#if defined(__SSE2__)
    const __m128i tv = TintVector(tint);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(kAlphaMask));
    // Groups of four pixels; the loop after it takes the zero to three left over. Loads and stores
    // are unaligned because src and dst may start at any pixel.
    for (; i + 4 <= n; i += 4) {
        __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (tinted)
            s = Tint4(s, tv);
        // The mask compares equal in all 16 bytes only when all four pixels qualify. A group of
        // mixed alphas goes through Over4, which gives the right result for transparent and opaque
        // pixels as well.
        const __m128i a = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF)
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), Over4(s, d));
    }
    for (; i < n; ++i)
        Over1(dst + i, src[i], tinted, tv);
#else
    for (; i < n; ++i) {
        // The same three cases as above, decided pixel by pixel after tinting.
        std::uint32_t s = src[i];
        if (tinted)
            s = TintPixel(s, tint);
        if ((s & kAlphaMask) == 0)
            continue;
        dst[i] = (s & kAlphaMask) == kAlphaMask ? s : OverPixel(s, dst[i]);
    }
#endif
}

/// A tint ready for the pixel loops.
struct TintState {
    // The plain tint serves the code without SSE2, the vector the code with it. Both are prepared
    // once per draw, since the loops need them for each pixel.
    SoftwareTint tint;
    bool tinted;
#if defined(__SSE2__)
    __m128i vector;
#endif
    explicit TintState(SoftwareTint t) : tint(t), tinted(!t.isIdentity()) {
#if defined(__SSE2__)
        vector = TintVector(t);
#endif
    }
};

/// Bilinear sample of a premultiplied image at fixed-point texel coordinates, tinted and
/// blended over *dst. Taps are already clamped to the source region.
inline void SampleOver(std::uint32_t* dst, const std::uint32_t* row0, const std::uint32_t* row1, int x0,
                       int x1, int fx, int fy, const TintState& tint) {
    // Two taps from the upper row and two from the lower; x0 and x1 may be the same column at an
    // edge.
    const std::uint32_t p00 = row0[x0], p01 = row0[x1], p10 = row1[x0], p11 = row1[x1];
    // Combining the four pixels with OR tests their alphas at once. This saves the filtering in
    // transparent areas that the row spans do not exclude.
    if (((p00 | p01 | p10 | p11) & kAlphaMask) == 0)
        return; // nothing there
#if defined(__SSE2__)
    Store1(dst, Bilinear1(p00, p01, p10, p11, fx, fy), tint.tinted, tint.vector);
#else
    std::uint32_t s = BilinearPixel(p00, p01, p10, p11, fx, fy);
    if (tint.tinted)
        s = TintPixel(s, tint.tint);
    if ((s & kAlphaMask) == 0)
        return;
    *dst = (s & kAlphaMask) == kAlphaMask ? s : OverPixel(s, *dst);
#endif
}

/// The texel taps for destination index i of n over a source span [begin, begin + size): the
/// sample sits at the destination pixel's centre, in 8-bit fixed point.
SoftwareScratch::Tap TapFor(int i, int n, int begin, int size) {
    // Stretching 2 texels to 4 pixels, pixel 1 has num = 3 * 2 * 256 = 1536 and p = 1536 / 8 - 128
    // = 64: texels 0 and 1 with weight 64 of 256 on the second. The 64-bit type keeps large sizes
    // from overflowing. n must not be zero.
    const std::int64_t num = (2 * static_cast<std::int64_t>(i) + 1) * size * 256;
    const std::int64_t p = num / (2 * static_cast<std::int64_t>(n)) - 128; // texel centres at .5
    // Rounds down for negative p too, where plain division would round towards zero. Pixel 0 of
    // the example above has p = -64, so whole is -1 and the weight 192.
    const std::int64_t whole = p >= 0 ? p / 256 : -((-p + 255) / 256);
    const int weight = static_cast<int>(p - whole * 256);
    const int last = begin + size - 1;
    // Past an edge both taps become the edge texel, so the weight has no effect there and
    // neighbouring regions of the picture do not bleed in.
    const int i0 = std::clamp(begin + static_cast<int>(whole), begin, last);
    const int i1 = std::clamp(begin + static_cast<int>(whole) + 1, begin, last);
    return {i0, i1, weight};
}

/// The pixel columns x (integers) where lo <= a + b * x < hi.
void SolveSpan(double a, double b, double lo, double hi, double& x0, double& x1) {
    // x0 and x1 come in as a range and are only narrowed, so calls can be chained to intersect
    // several conditions. An empty range is set to 1..0, which later calls cannot reopen.
    if (!(lo < hi)) {
        x0 = 1.0;
        x1 = 0.0;
        return;
    }
    // The value hardly changes along the row, so the whole row is either in or out, and dividing
    // by b is avoided.
    if (std::fabs(b) < 1e-12) {
        if (a < lo || a >= hi) {
            x0 = 1.0;
            x1 = 0.0;
        }
        return;
    }
    double p = (lo - a) / b, q = (hi - a) / b;
    // With a falling slope the two limits are met in the opposite order.
    if (p > q)
        std::swap(p, q);
    // For limits at 2.5 and 5 this leaves columns 3 and 4: the first integer not below the lower
    // limit and the last one below the upper.
    x0 = std::max(x0, std::ceil(p));
    x1 = std::min(x1, std::ceil(q) - 1.0);
}

} // namespace

// ---------------------------------------------------------------- SoftwareImage

void SoftwareImage::Reset(int w, int h) {
    // Negative sizes count as zero. The picture starts transparent with empty row spans, so the
    // two agree.
    width = std::max(0, w);
    height = std::max(0, h);
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
    rows.assign(static_cast<std::size_t>(height), Row{});
}

void SoftwareImage::ResetUnset(int w, int h) {
    width = std::max(0, w);
    height = std::max(0, h);
    // Cleared first so that a resize that must grow has no old pixels to carry over. The spans
    // start empty, so UpdateRows has to run after the pixels are written, or Blit skips them.
    pixels.clear();
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    rows.assign(static_cast<std::size_t>(height), Row{});
}

void SoftwareImage::Release() {
    width = 0;
    height = 0;
    // Swapping with an empty vector hands the buffer back, where clear() would keep its capacity.
    // The temporary gets the same allocator because swapping vectors with unequal ones is not
    // allowed in general.
    decltype(pixels)(pixels.get_allocator()).swap(pixels);
    std::pmr::vector<Row>(rows.get_allocator()).swap(rows);
}

void SoftwareImage::StoreStraight(int x, int y, int w, int h, const void* straightArgb, int pitchBytes) {
    // Rows are stepped in bytes, as the pitch may include padding. Nothing is clipped: the
    // rectangle must lie inside this image.
    const auto* base = static_cast<const std::uint8_t*>(straightArgb);
    for (int row = 0; row < h; ++row) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(base + static_cast<std::ptrdiff_t>(row) * pitchBytes);
        std::uint32_t* out = pixels.data() +
                             static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x);
        for (int col = 0; col < w; ++col) {
            const std::uint32_t p = in[col];
            // Opaque and transparent pixels need no multiplication. Otherwise each colour is
            // scaled by alpha: 0x80FF0000 becomes 0x80800000, as 255 * 128 / 255 is 128.
            const std::uint32_t a = p >> 24;
            if (a == 255)
                out[col] = p;
            else if (a == 0)
                out[col] = 0;
            else
                out[col] = (a << 24) | (Div255(Channel(p, 16) * a) << 16) | (Div255(Channel(p, 8) * a) << 8) |
                           Div255(Channel(p, 0) * a);
        }
    }
    // The rows are scanned again in full, since new pixels can shorten or split a span as well as
    // lengthen it.
    UpdateRows(y, y + h);
}

void SoftwareImage::PutBlock(const SoftwareImage& block, int x, int y) {
    // Pixels are copied, not blended, and the block must fit inside this image. The spans are not
    // narrowed for what is overwritten, so they stay exact when blocks go to places that were
    // empty.
    for (int row = 0; row < block.height; ++row) {
        std::memcpy(pixels.data() + static_cast<std::size_t>(y + row) * static_cast<std::size_t>(width) +
                        static_cast<std::size_t>(x),
                    block.pixels.data() +
                        static_cast<std::size_t>(row) * static_cast<std::size_t>(block.width),
                    static_cast<std::size_t>(block.width) * sizeof(std::uint32_t));
        // The row's spans grow by the block's: its columns that hold anything widen the row's,
        // and an opaque run of the block that meets the row's joins it (both are opaque
        // throughout); otherwise the longer of the two is kept.
        const Row& b = block.rows[static_cast<std::size_t>(row)];
        Row& r = rows[static_cast<std::size_t>(y + row)];
        if (b.begin >= b.end)
            continue;
        // An empty row takes the block's spans as they are, moved by x. Widening from its unset
        // bounds could include columns that hold nothing.
        if (r.begin >= r.end) {
            r = {b.begin + x, b.end + x, b.opaqueBegin + x, b.opaqueEnd + x};
            continue;
        }
        r.begin = std::min(r.begin, b.begin + x);
        r.end = std::max(r.end, b.end + x);
        const std::int32_t ob = b.opaqueBegin + x, oe = b.opaqueEnd + x;
        if (oe <= ob)
            continue;
        // Runs that only touch are joined too: 0..10 and 10..20 become 0..20. The last test keeps
        // an empty run from being joined, which would claim opaque pixels that are not there.
        if (ob <= r.opaqueEnd && r.opaqueBegin <= oe && r.opaqueEnd > r.opaqueBegin) {
            r.opaqueBegin = std::min(r.opaqueBegin, ob);
            r.opaqueEnd = std::max(r.opaqueEnd, oe);
        } else if (oe - ob > r.opaqueEnd - r.opaqueBegin) {
            r.opaqueBegin = ob;
            r.opaqueEnd = oe;
        }
    }
}

void SoftwareImage::UpdateRows(int y0, int y1) {
    // Rows outside the image are ignored, so callers may pass a range that reaches past it.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
        const std::uint32_t* p =
            pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        Row r;
        // Alphas 0, 255, 255, 128, 255 give the span 1..5 and the opaque run 1..3. Ends are
        // exclusive, and the first of several equally long runs wins.
        int first = -1, last = -1, run = 0, bestRun = 0, bestEnd = 0;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = p[x] & kAlphaMask;
            if (a != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
            run = a == kAlphaMask ? run + 1 : 0;
            if (run > bestRun) {
                bestRun = run;
                bestEnd = x + 1;
            }
        }
        if (first >= 0) {
            r.begin = first;
            r.end = last + 1;
            r.opaqueBegin = bestEnd - bestRun;
            r.opaqueEnd = bestEnd;
        }
        // A row without any alpha gets a default Row, which is how empty rows are marked.
        rows[static_cast<std::size_t>(y)] = r;
    }
}

SoftwareTarget SoftwareImage::AsTarget() {
    // The target points into this image's buffer, so it must not be used after Reset or Release.
    // Drawing into it leaves the row spans as they were until UpdateRows is called.
    return {pixels.data(), width, width, height, {0, 0, width, height}};
}

SoftwareTint SoftwareTint::From(Color color) {
    // The colours are multiplied by alpha to match the pixels. Red 1, green 0.5, blue 0 at alpha
    // 0.5 becomes 128, 64, 0 and 128.
    const std::uint32_t a = Byte(color.a);
    return {static_cast<std::uint8_t>(Div255(Byte(color.r) * a)),
            static_cast<std::uint8_t>(Div255(Byte(color.g) * a)),
            static_cast<std::uint8_t>(Div255(Byte(color.b) * a)), static_cast<std::uint8_t>(a)};
}

// ---------------------------------------------------------------- SoftwareRasteriser

void SoftwareRasteriser::Clear(SoftwareTarget& target, std::uint32_t argb, std::size_t pieces) {
    // The whole target is filled; its clip is not consulted.
    if (target.width <= 0 || target.height <= 0)
        return;
    // Fill one row, then copy it: the C library's copy is the fastest store loop there is.
    std::uint32_t* first = target.pixels;
    std::fill_n(first, target.width, argb);
    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * sizeof(std::uint32_t);
    // Row 0 is the source of the copies and is complete before the bands start, so they skip it
    // and only read it.
    auto rows = [&](int from, int to) {
        for (int y = std::max(from, 1); y < to; ++y)
            std::memcpy(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch, first, rowBytes);
    };
    // At least one piece and at most one per row, so that no band is empty.
    pieces = std::clamp<std::size_t>(pieces, 1, static_cast<std::size_t>(target.height));
    if (pieces == 1) {
        rows(1, target.height);
        return;
    }
    // Ten rows in three pieces give 0..3, 3..6 and 6..10: each band starts where the one before
    // ends, and the last reaches the final row.
    const auto height = static_cast<std::size_t>(target.height);
    ParallelFor(WorkerPool::Compute(), pieces, pieces - 1, [&](std::size_t k) {
        rows(static_cast<int>(height * k / pieces), static_cast<int>(height * (k + 1) / pieces));
    });
}

void SoftwareRasteriser::FillRect(SoftwareTarget& target, PixelRect rect, SoftwareTint color) {
    // The colour is already premultiplied, so it can be stored directly when opaque and blended
    // like a picture's pixel otherwise.
    const PixelRect r = Intersect(rect, target.clip);
    const std::uint32_t c = color.pixel();
    if (r.w <= 0 || r.h <= 0 || color.a == 0)
        return;
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + r.x;
        if (color.a == 255) {
            std::fill_n(row, r.w, c);
            continue;
        }
        int i = 0;
#if defined(__SSE2__)
        const __m128i s = _mm_set1_epi32(static_cast<int>(c));
        for (; i + 4 <= r.w; i += 4) {
            auto* p = reinterpret_cast<__m128i*>(row + i);
            _mm_storeu_si128(p, Over4(s, _mm_loadu_si128(p)));
        }
        // Up to three pixels are left. The last argument merely fills the place of the tint, which
        // is not read when tinting is off.
        for (; i < r.w; ++i)
            Over1(row + i, c, false, s);
#else
        for (; i < r.w; ++i)
            row[i] = OverPixel(c, row[i]);
#endif
    }
}

void SoftwareRasteriser::Blit(SoftwareTarget& target, const SoftwareImage& image, PixelRect source, int x,
                              int y, SoftwareTint tint) {
    // The source is cut to the image first, and x, y is where the top left of the remaining part
    // lands.
    source = Intersect(source, {0, 0, image.width, image.height});
    const PixelRect dst = Intersect({x, y, source.w, source.h}, target.clip);
    if (dst.w <= 0 || dst.h <= 0 || tint.a == 0)
        return;
    // Source columns [c0, c1) land on dst.x onwards.
    const int c0 = source.x + (dst.x - x);
    const int c1 = c0 + dst.w;
    const bool identity = tint.isIdentity();
    for (int row = 0; row < dst.h; ++row) {
        const int sy = source.y + (dst.y - y) + row;
        const SoftwareImage::Row& span = image.rows[static_cast<std::size_t>(sy)];
        // Only columns that are both visible and inside the row's span are touched; an empty or
        // fully hidden row ends here.
        const int b = std::max(c0, span.begin), e = std::min(c1, span.end);
        if (b >= e)
            continue;
        const std::uint32_t* src =
            image.pixels.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width);
        // Offset so that out and src share the source column as index: with dst.x 100 and c0 10,
        // out + 10 is target column 100.
        std::uint32_t* out =
            target.pixels + static_cast<std::ptrdiff_t>(dst.y + row) * target.pitch + (dst.x - c0);
        // A run outside the visible part collapses to nothing: run 2..5 with b 6 and e 9 gives ob
        // = oe = 6.
        const int ob = std::clamp(span.opaqueBegin, b, e), oe = std::clamp(span.opaqueEnd, ob, e);
        // Opaque pixels can be copied outright only when the tint leaves them unchanged; the parts
        // on either side are still blended.
        if (identity && oe > ob) {
            BlendRow(out + b, src + b, ob - b, tint);
            std::memcpy(out + ob, src + ob, static_cast<std::size_t>(oe - ob) * sizeof(std::uint32_t));
            BlendRow(out + oe, src + oe, e - oe, tint);
        } else {
            BlendRow(out + b, src + b, e - b, tint);
        }
    }
}

void SoftwareRasteriser::DrawScaled(SoftwareTarget& target, const SoftwareImage& image, PixelRect source,
                                    PixelRect destination, bool flipX, bool flipY, SoftwareTint tint,
                                    SoftwareScratch& scratch, std::size_t pieces) {
    // Cutting the source changes which texels are stretched over the destination, whereas cutting
    // the destination only hides pixels.
    source = Intersect(source, {0, 0, image.width, image.height});
    const PixelRect dst = Intersect(destination, target.clip);
    if (dst.w <= 0 || dst.h <= 0 || source.w <= 0 || source.h <= 0 || tint.a == 0)
        return;
    // The scratch list only grows, so repeated draws reuse its memory. Entries from dst.w onwards
    // may be left from an earlier draw and are not read.
    auto& taps = scratch.columns;
    if (taps.size() < static_cast<std::size_t>(dst.w))
        taps.resize(static_cast<std::size_t>(dst.w));
    for (int i = 0; i < dst.w; ++i) {
        // Counted from the uncut destination, so a partly clipped picture samples the same texels
        // as a fully visible one. Mirroring turns position 0 of 8 into 7.
        int local = dst.x + i - destination.x;
        if (flipX)
            local = destination.w - 1 - local;
        taps[static_cast<std::size_t>(i)] = TapFor(local, destination.w, source.x, source.w);
    }
    const TintState state(tint);
    // The rows from..to-1 of dst; the taps are only read from here on.
    auto rowsOf = [&](int from, int to) {
        for (int row = from; row < to; ++row) {
            int local = dst.y + row - destination.y;
            if (flipY)
                local = destination.h - 1 - local;
            // The vertical tap is the same for the whole row, so it is worked out once here and
            // combined with the prepared column taps.
            const SoftwareScratch::Tap ty = TapFor(local, destination.h, source.y, source.h);
            const SoftwareImage::Row& r0 = image.rows[static_cast<std::size_t>(ty.i0)];
            const SoftwareImage::Row& r1 = image.rows[static_cast<std::size_t>(ty.i1)];
            // A pixel can get colour from either source row, so the range covers both spans. If
            // one row is empty its bounds can only widen the range, which costs time but loses no
            // pixel.
            const int b = std::min(r0.begin, r1.begin), e = std::max(r0.end, r1.end);
            if ((r0.begin >= r0.end && r1.begin >= r1.end) || b >= e)
                continue;
            const std::uint32_t* row0 =
                image.pixels.data() + static_cast<std::size_t>(ty.i0) * static_cast<std::size_t>(image.width);
            const std::uint32_t* row1 =
                image.pixels.data() + static_cast<std::size_t>(ty.i1) * static_cast<std::size_t>(image.width);
            std::uint32_t* out =
                target.pixels + static_cast<std::ptrdiff_t>(dst.y + row) * target.pitch + dst.x;
            for (int i = 0; i < dst.w; ++i) {
                const SoftwareScratch::Tap& tx = taps[static_cast<std::size_t>(i)];
                // Skipped only when both taps lie outside the range; one tap inside still adds its
                // share.
                if (tx.i1 < b || tx.i0 >= e)
                    continue;
                SampleOver(out + i, row0, row1, tx.i0, tx.i1, tx.weight, ty.weight, state);
            }
        }
    };
    pieces = std::clamp<std::size_t>(pieces, 1, static_cast<std::size_t>(dst.h));
    if (pieces == 1) {
        rowsOf(0, dst.h);
        return;
    }
    // Same split as in Clear. The bands share the taps, the tint and the source for reading, and
    // each writes its own target rows. They refer to locals of this call, so ParallelFor has to
    // finish them before it returns.
    ParallelFor(WorkerPool::Compute(), pieces, pieces - 1, [&](std::size_t k) {
        rowsOf(static_cast<int>(static_cast<std::size_t>(dst.h) * k / pieces),
               static_cast<int>(static_cast<std::size_t>(dst.h) * (k + 1) / pieces));
    });
}

PixelRect SoftwareRasteriser::QuadBounds(const SoftwareQuad& q) {
    // The corners lie at the centre plus or minus half of each edge vector, so the half extent is
    // the sum of both absolute halves. With cx 10, ux 4 and vx 2 it is 3, giving columns 7..13.
    // Rounding outwards keeps partly covered pixels in the box.
    const double ex = 0.5 * (std::fabs(q.ux) + std::fabs(q.vx));
    const double ey = 0.5 * (std::fabs(q.uy) + std::fabs(q.vy));
    const int x0 = static_cast<int>(std::floor(q.cx - ex)), x1 = static_cast<int>(std::ceil(q.cx + ex));
    const int y0 = static_cast<int>(std::floor(q.cy - ey)), y1 = static_cast<int>(std::ceil(q.cy + ey));
    return {x0, y0, x1 - x0, y1 - y0};
}

void SoftwareRasteriser::DrawQuad(SoftwareTarget& target, const SoftwareImage& image, PixelRect source,
                                  const SoftwareQuad& q, SoftwareTint tint) {
    source = Intersect(source, {0, 0, image.width, image.height});
    // The determinant of the edge vectors (ux, uy) and (vx, vy). Near zero the quad has collapsed
    // to a line, and the mapping from pixels back to the picture below would divide by it.
    const double det = q.ux * q.vy - q.uy * q.vx;
    if (source.w <= 0 || source.h <= 0 || std::fabs(det) < 1e-9 || tint.a == 0)
        return;
    const PixelRect box = Intersect(QuadBounds(q), target.clip);
    if (box.w <= 0 || box.h <= 0)
        return;
    // Picture coordinates s (across its width) and t (down its height), both -0.5..0.5 inside,
    // as linear functions of the pixel column x: s = sa + sb * x.
    const double sb = q.vy / det, tb = -q.uy / det;
    const int lastX = source.x + source.w - 1, lastY = source.y + source.h - 1;
    const TintState state(tint);
    constexpr double kFixed = 65536.0;
    constexpr double kDriftMargin = 0.25;
    const std::uint32_t* pixels = image.pixels.data();
    const auto stride = static_cast<std::size_t>(image.width);
    for (int y = box.y; y < box.y + box.h; ++y) {
        // Pixels are sampled at their centres, hence the 0.5 here and in the two lines below.
        const double dy = y + 0.5 - q.cy;
        // For an unrotated 4 x 4 quad centred on 2, 2 the determinant is 16, sa is 4 * -1.5 / 16 =
        // -0.375 and sb is 0.25. Columns 0 to 3 then give -0.375 to 0.375, and column 4 gives
        // 0.625, which is outside.
        const double sa = (q.vy * (0.5 - q.cx) - q.vx * dy) / det;
        const double ta = (-q.uy * (0.5 - q.cx) + q.ux * dy) / det;
        // Starts from the clipped box, and both conditions narrow it to the columns whose centres
        // lie in the quad.
        double xs = box.x, xe = box.x + box.w - 1;
        SolveSpan(sa, sb, -0.5, 0.5, xs, xe);
        SolveSpan(ta, tb, -0.5, 0.5, xs, xe);
        if (xs > xe)
            continue;
        const int x0 = static_cast<int>(xs), x1 = static_cast<int>(xe) + 1;
        // Texel coordinates (texel centres at .5 removed) as linear functions of x, stepped in
        // 16.16 fixed point.
        const double ua = source.x + (sa + 0.5) * source.w - 0.5, ub = sb * source.w;
        // In a region 4 texels high, t = -0.375 gives 0.125 * 4 - 0.5 = 0 from source.y, exactly
        // the first texel.
        const double va = source.y + (ta + 0.5) * source.h - 0.5, vb = tb * source.h;
        // Columns whose four taps lie inside the region without clamping, with a margin for
        // the fixed-point drift (under 0.13 texel over 16384 steps).
        double ix0 = x0, ix1 = x1 - 1;
        // A region one texel wide or high leaves the lower limit above the upper one, so no column
        // qualifies and the whole row is drawn with clamping.
        SolveSpan(ua, ub, source.x + kDriftMargin, lastX - kDriftMargin, ix0, ix1);
        SolveSpan(va, vb, source.y + kDriftMargin, lastY - kDriftMargin, ix0, ix1);
        // Without inner columns both bounds become x1: the first clamped call then covers the row,
        // and the other two loops have nothing to do.
        const int inner0 = ix0 <= ix1 ? static_cast<int>(ix0) : x1;
        const int inner1 = ix0 <= ix1 ? static_cast<int>(ix1) + 1 : x1;
        // Rounded down once at x0; from there on each pixel only adds du and dv.
        auto u = static_cast<std::int64_t>(std::floor((ua + ub * x0) * kFixed));
        auto v = static_cast<std::int64_t>(std::floor((va + vb * x0) * kFixed));
        const auto du = static_cast<std::int64_t>(std::llround(ub * kFixed));
        const auto dv = static_cast<std::int64_t>(std::llround(vb * kFixed));
        std::uint32_t* out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        // Moves the shared u and v along as it draws, so the three parts of a row must run from
        // left to right without a gap.
        auto clamped = [&](int from, int to) {
            for (int x = from; x < to; ++x, u += du, v += dv) {
                // The shift rounds down, so half a texel before the region gives index -1 with
                // fraction 128, and the clamp moves both taps to the edge texel.
                const auto ui = static_cast<int>(u >> 16), vi = static_cast<int>(v >> 16);
                // The top 8 of the 16 fraction bits, the weight range that SampleOver expects.
                const int fx = static_cast<int>((u >> 8) & 0xFF), fy = static_cast<int>((v >> 8) & 0xFF);
                const int sx0 = std::clamp(ui, source.x, lastX), sx1 = std::clamp(ui + 1, source.x, lastX);
                const int sy0 = std::clamp(vi, source.y, lastY), sy1 = std::clamp(vi + 1, source.y, lastY);
                SampleOver(out + x, pixels + static_cast<std::size_t>(sy0) * stride,
                           pixels + static_cast<std::size_t>(sy1) * stride, sx0, sx1, fx, fy, state);
            }
        };
        clamped(x0, inner0);
        // The margin guarantees that column ui + 1 and the row below are still inside the region,
        // so this loop, which usually covers most of a large quad, needs no clamping.
        for (int x = inner0; x < inner1; ++x, u += du, v += dv) {
            const auto ui = static_cast<int>(u >> 16), vi = static_cast<int>(v >> 16);
            const std::uint32_t* row0 = pixels + static_cast<std::size_t>(vi) * stride;
            SampleOver(out + x, row0, row0 + stride, ui, ui + 1, static_cast<int>((u >> 8) & 0xFF),
                       static_cast<int>((v >> 8) & 0xFF), state);
        }
        clamped(inner1, x1);
    }
}

} // namespace engine
