/*
 * Checks a software drawing library byte by byte: small images are built in memory, drawn onto a
 * plain pixel buffer, and the buffer is compared with a second drawing, a formula or known
 * colours. Image turns straight-alpha pixels into a SoftwareImage, and Canvas owns the buffer that
 * a SoftwareTarget points into, so a test sets the clip, draws, then reads px or at(). Comparisons
 * between two drawings need equal canvases, with the same size, fill and clip. Colours are packed
 * as ARGB with alpha in the top byte, and a canvas filled with 0 lets a test tell drawn pixels
 * from untouched ones.
 */
#include "engine/render/SoftwareRasteriser.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

using namespace engine;

namespace {

// Channels are not masked, so each must lie in 0..255: a red of 256 would carry into the alpha
// byte.
constexpr std::uint32_t Argb(int r, int g, int b, int a = 255) {
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16) |
           (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}
int R(std::uint32_t p) { return static_cast<int>((p >> 16) & 0xFF); }
int G(std::uint32_t p) { return static_cast<int>((p >> 8) & 0xFF); }
int B(std::uint32_t p) { return static_cast<int>(p & 0xFF); }
int A(std::uint32_t p) { return static_cast<int>(p >> 24); }

/// An image from straight-alpha pixels, rows top first.
SoftwareImage Image(int w, int h, const std::vector<std::uint32_t>& straight) {
    SoftwareImage img;
    img.Reset(w, h);
    // The last argument is the source stride in bytes, hence w * 4. The vector must hold w * h
    // pixels, as its length is not checked here.
    img.StoreStraight(0, 0, w, h, straight.data(), w * 4);
    return img;
}

/// A target over its own buffer, filled with one colour.
struct Canvas {
    int w, h;
    std::vector<std::uint32_t> px;
    SoftwareTarget target;
    Canvas(int w_, int h_, std::uint32_t fill) : w(w_), h(h_), px(static_cast<std::size_t>(w_ * h_), fill) {
        // The target points into this object's own vector. A copied Canvas would still draw into
        // the buffer of the one it was copied from, so pass it by reference. The inner rectangle
        // is the clip, which starts as the whole canvas and which tests narrow afterwards.
        target = {px.data(), w, w, h, {0, 0, w, h}};
    }
    // No bounds check: an x equal to w reads the first pixel of the next row.
    std::uint32_t at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
};

TEST(SoftwareImage, RowSpansCoverTheContentAndItsLongestOpaqueRun) {
    // Row 0 empty; row 1: transparent, half, opaque x3, half, opaque; row 2: all opaque.
    const std::uint32_t o = Argb(9, 9, 9), hlf = Argb(9, 9, 9, 128), t = 0;
    // Row 1 starts at index 7, so its half-transparent pixel at index 8 is x = 1 and its opaque
    // runs are 2..4 and 6. The spans are half open: the longer run is reported as 2 to 5, while
    // the content runs from 1 to 7.
    SoftwareImage img = Image(7, 3, {t, t, t, t, t, t, t, t, hlf, o, o, o, hlf, o, o, o, o, o, o, o, o});
    EXPECT_EQ(img.rows[0].begin, img.rows[0].end);
    EXPECT_EQ(img.rows[1].begin, 1);
    EXPECT_EQ(img.rows[1].end, 7);
    EXPECT_EQ(img.rows[1].opaqueBegin, 2);
    EXPECT_EQ(img.rows[1].opaqueEnd, 5);
    EXPECT_EQ(img.rows[2].opaqueBegin, 0);
    EXPECT_EQ(img.rows[2].opaqueEnd, 7);
    // Stored premultiplied.
    EXPECT_EQ(img.pixels[8], Argb(5, 5, 5, 128));
}

TEST(SoftwareImage, APictureAssembledFromBlocksDrawsAsTheWhole) {
    // 48 x 30: a see-through gradient with an opaque bar and empty rows; assembled from a band,
    // a block of half the width and the rest, in an order that leaves gaps until the end.
    const int w = 48, h = 30;
    std::vector<std::uint32_t> straight(static_cast<std::size_t>(w * h), 0);
    // Rows 0 to 2, columns 0 to 4 and the last two columns stay 0, so the spans have both empty
    // rows and margins to find. The opaque bar covers x = 13..29.
    for (int y = 3; y < h; ++y)
        for (int x = 5; x < w - 2; ++x)
            straight[static_cast<std::size_t>(y * w + x)] =
                (x > 12 && x < 30) ? Argb(200, 40, y * 8, 255)
                                   : Argb(x * 5, y * 8, 90, (x * 7 + y * 3) % 256);
    const SoftwareImage whole = Image(w, h, straight);
    auto block = [&](int x, int y, int bw, int bh) {
        SoftwareImage b;
        b.Reset(bw, bh);
        // Starts at the block's first pixel but keeps the stride of the whole picture, so each
        // step down skips the part of the row that lies outside the block.
        b.StoreStraight(0, 0, bw, bh, straight.data() + y * w + x, w * 4);
        return b;
    };
    SoftwareImage parts;
    parts.Reset(w, h);
    // The four blocks cover the picture without overlapping. The top ten rows are split at x = 20,
    // through the opaque bar, and their right part arrives first, so the row spans have to grow to
    // the left as well.
    parts.PutBlock(block(0, 10, w, 12), 0, 10);
    parts.PutBlock(block(20, 0, 28, 10), 20, 0);
    parts.PutBlock(block(0, 0, 20, 10), 0, 0);
    parts.PutBlock(block(0, 22, w, 8), 0, 22);
    EXPECT_EQ(parts.pixels, whole.pixels);
    for (int y = 0; y < h; ++y) {
        SCOPED_TRACE(y);
        const SoftwareImage::Row &a = parts.rows[static_cast<std::size_t>(y)],
                                 &b = whole.rows[static_cast<std::size_t>(y)];
        // This includes the empty rows, where both images must store the same begin and end, not
        // just an equal pair.
        EXPECT_EQ(a.begin, b.begin);
        EXPECT_EQ(a.end, b.end);
        // The opaque run may be shorter (each block brings its own), never outside the whole's.
        EXPECT_GE(a.opaqueBegin, b.opaqueBegin);
        EXPECT_LE(a.opaqueEnd, b.opaqueEnd);
    }
    // Drawn as they are, stretched and tinted, both give the same bytes.
    for (const SoftwareTint tint : {SoftwareTint{}, SoftwareTint{200, 100, 50, 200}}) {
        Canvas one(70, 50, Argb(10, 20, 30)), two(70, 50, Argb(10, 20, 30));
        SoftwareScratch scratch;
        // The stretched draw goes on top of the blit in the same canvas, so a difference in either
        // call shows up in the one comparison below, unless the second covers it.
        SoftwareRasteriser::Blit(one.target, whole, {0, 0, w, h}, 2, 3, tint);
        SoftwareRasteriser::Blit(two.target, parts, {0, 0, w, h}, 2, 3, tint);
        SoftwareRasteriser::DrawScaled(one.target, whole, {0, 0, w, h}, {10, 5, 57, 41}, false, true, tint,
                                       scratch);
        SoftwareRasteriser::DrawScaled(two.target, parts, {0, 0, w, h}, {10, 5, 57, 41}, false, true, tint,
                                       scratch);
        EXPECT_EQ(one.px, two.px);
    }
}

TEST(SoftwareRasteriser, AStretchedDrawSharedOutInStripsMakesTheBytesOfOneMadeOnOneThread) {
    // A see-through picture with hard edges, stretched up and down, mirrored, tinted and cut by
    // the clip; each drawn over the same background on one thread and in strips on the pool.
    const int w = 37, h = 23;
    std::vector<std::uint32_t> straight(static_cast<std::size_t>(w * h));
    // Every seventh diagonal is fully transparent, and alpha jumps from 240 at x = 20 to 255 at x
    // = 21. This gives the sampler hard edges inside the picture as well as at its border.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            straight[static_cast<std::size_t>(y * w + x)] =
                (x + y) % 7 == 0 ? 0 : Argb(x * 6, y * 11, (x * y) % 256, x > 20 ? 255 : 60 + x * 9);
    const SoftwareImage img = Image(w, h, straight);
    struct Case {
        PixelRect destination;
        bool flipX, flipY;
        SoftwareTint tint;
        std::size_t pieces;
    };
    // The clip set below spans x 5..132 and y 4..93. The first two rectangles stick out of it on
    // all four sides, the third at the bottom and the last on the left. The last squeezes 20
    // source rows into 3.
    const Case cases[] = {
        {{3, 2, 150, 97}, false, false, {}, 2},
        {{-20, -9, 180, 130}, true, false, {200, 100, 50, 200}, 7},
        {{10, 40, 90, 61}, false, true, {}, 16},
        {{0, 5, 120, 3}, true, true, {255, 255, 255, 128}, 5}, // more strips than rows: one a row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination.w << "x" << c.destination.h << " in " << c.pieces);
        Canvas one(140, 100, Argb(10, 20, 30)), spread(140, 100, Argb(10, 20, 30));
        // Both canvases need the same clip, or the comparison would fail for reasons unrelated to
        // the strips.
        one.target.clip = spread.target.clip = {5, 4, 128, 90};
        SoftwareScratch scratch;
        SoftwareRasteriser::DrawScaled(one.target, img, {1, 2, 34, 20}, c.destination, c.flipX, c.flipY,
                                       c.tint, scratch);
        // The same scratch serves both calls, so whatever the first leaves in it must not change
        // the bytes of the second.
        SoftwareRasteriser::DrawScaled(spread.target, img, {1, 2, 34, 20}, c.destination, c.flipX, c.flipY,
                                       c.tint, scratch, c.pieces);
        EXPECT_EQ(one.px, spread.px);
        EXPECT_NE(one.px, Canvas(140, 100, Argb(10, 20, 30)).px); // it drew something
    }
}

TEST(SoftwareRasteriser, BlendingMatchesStraightAlphaOverWithinOneLevel) {
    struct Case {
        std::uint32_t source; // straight alpha
        Color tint;
        std::uint32_t under;
    };
    const Case cases[] = {
        {Argb(255, 0, 0), Color(1, 1, 1, 0.5f), Argb(0, 0, 255)},
        {Argb(200, 100, 50, 77), Color::white(), Argb(10, 240, 30)},
        {Argb(255, 255, 255), Color(0.9f, 0.8f, 0.5f, 0.9f), Argb(49, 77, 121)},
        {Argb(255, 255, 255), Color(1, 0, 0, 1), Argb(0, 0, 0)},
        {Argb(30, 60, 90, 255), Color::white(), Argb(200, 200, 200)},
        {Argb(30, 60, 90, 0), Color::white(), Argb(200, 200, 200)},
        {Argb(250, 5, 128, 254), Color(0.3f, 1.0f, 0.6f, 0.2f), Argb(1, 2, 3)},
    };
    // Lengths that exercise whole groups of four and the leftovers.
    for (int n : {1, 3, 4, 5, 17}) {
        for (const Case& c : cases) {
            SoftwareImage img =
                Image(n, 1, std::vector<std::uint32_t>(static_cast<std::size_t>(n), c.source));
            Canvas out(n, 1, c.under);
            SoftwareRasteriser::Blit(out.target, img, {0, 0, n, 1}, 0, 0, SoftwareTint::From(c.tint));
            // Picture alpha and tint alpha multiply: 77 / 255 with a white tint gives 0.302, so
            // red 200 over 10 should come out near 200 * 0.302 + 10 * 0.698 = 67.4.
            const double sa = A(c.source) / 255.0 * c.tint.a;
            auto expect = [&](int s, float tint, int d) { return s * tint * sa + d * (1.0 - sa); };
            for (int x = 0; x < n; ++x) {
                const std::uint32_t p = out.at(x, 0);
                // One level of rounding is allowed, and the extra 0.01 absorbs floating-point
                // error in the expected value.
                EXPECT_NEAR(R(p), expect(R(c.source), c.tint.r, R(c.under)), 1.01) << n << " " << x;
                EXPECT_NEAR(G(p), expect(G(c.source), c.tint.g, G(c.under)), 1.01) << n << " " << x;
                EXPECT_NEAR(B(p), expect(B(c.source), c.tint.b, B(c.under)), 1.01) << n << " " << x;
                EXPECT_EQ(A(p), 255) << "an opaque target stays opaque";
            }
        }
    }
    // Fills blend the same way.
    Canvas fill(6, 1, Argb(0, 0, 255));
    // Six pixels make one group of four and two left over. Here the result is exact: half of 255
    // is 127.5, stored as 128 for the red laid on top and 127 for the blue that remains.
    SoftwareRasteriser::FillRect(fill.target, {0, 0, 6, 1}, SoftwareTint::From(Color(1, 0, 0, 0.5f)));
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(fill.at(x, 0), Argb(128, 0, 127)) << x;
}

TEST(SoftwareRasteriser, UnscaledStretchAndUnturnedQuadGiveTheBlitsBytes) {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 11; ++x)
            px.push_back(Argb(x * 20, y * 25, (x * y) % 256, 40 + x * 15));
    const SoftwareImage img = Image(11, 9, px);
    const PixelRect region{1, 2, 8, 6};
    Canvas blit(20, 20, Argb(50, 60, 70)), scaled(20, 20, Argb(50, 60, 70)), quad(20, 20, Argb(50, 60, 70));
    SoftwareScratch scratch;
    const SoftwareTint tint = SoftwareTint::From(Color(0.5f, 1.0f, 0.8f, 0.9f));
    SoftwareRasteriser::Blit(blit.target, img, region, 3, 4, tint);
    SoftwareRasteriser::DrawScaled(scaled.target, img, region, {3, 4, 8, 6}, false, false, tint, scratch);
    // A quad is given by its centre and its full width and height axes. The 8 x 6 rectangle at (3,
    // 4) therefore has its centre at (7, 7) and the axes (8, 0) and (0, 6).
    SoftwareRasteriser::DrawQuad(quad.target, img, region, {3 + 4.0, 4 + 3.0, 8, 0, 0, 6}, tint);
    EXPECT_EQ(scaled.px, blit.px);
    EXPECT_EQ(quad.px, blit.px);
}

TEST(SoftwareRasteriser, MirroringAndTurningPutTheCornersWhereExpected) {
    // 2 x 2 picture: red top left, green top right, blue bottom left, white bottom right.
    const std::uint32_t red = Argb(255, 0, 0), green = Argb(0, 255, 0), blue = Argb(0, 0, 255),
                        white = Argb(255, 255, 255);
    const SoftwareImage img = Image(2, 2, {red, green, blue, white});
    SoftwareScratch scratch;
    struct Case {
        const char* name;
        bool quad;
        bool flipX, flipY;
        // For the quarter turn, u = (0, -20) and v = (20, 0). The picture's top left corner is the
        // centre - u/2 - v/2 = (10, 30), the bottom left of the square, which is why red is
        // expected there.
        SoftwareQuad q;                              // drawn 20 x 20 centred at (20, 20)
        std::uint32_t topLeft, topRight, bottomLeft; // on the target (y down)
    };
    const Case cases[] = {
        {"plain", false, false, false, {}, red, green, blue},
        {"flip x", false, true, false, {}, green, red, white},
        {"flip y", false, false, true, {}, blue, white, red},
        // The picture's width axis pointing up: its top edge ends up on the left.
        {"turned a quarter", true, false, false, {20, 20, 0, -20, 20, 0}, green, white, red},
        {"turned half way", true, false, false, {20, 20, -20, 0, 0, -20}, white, blue, green},
    };
    for (const Case& c : cases) {
        Canvas out(40, 40, 0);
        if (c.quad)
            SoftwareRasteriser::DrawQuad(out.target, img, {0, 0, 2, 2}, c.q, {});
        else
            SoftwareRasteriser::DrawScaled(out.target, img, {0, 0, 2, 2}, {10, 10, 20, 20}, c.flipX, c.flipY,
                                           {}, scratch);
        // The square spans 10..29 and each texel covers 10 pixels, with centres at 15 and 25.
        // Samples at 12 and 27 lie outside those centres, where blending with a neighbouring texel
        // would not disturb the exact colour.
        EXPECT_EQ(out.at(12, 12), c.topLeft) << c.name;
        EXPECT_EQ(out.at(27, 12), c.topRight) << c.name;
        EXPECT_EQ(out.at(12, 27), c.bottomLeft) << c.name;
        EXPECT_EQ(out.at(9, 20), 0u) << c.name << ": nothing outside the square";
        EXPECT_EQ(out.at(30, 20), 0u) << c.name << ": nothing outside the square";
    }
}

TEST(SoftwareRasteriser, StretchedAndTurnedDrawsSampleOnlyTheirRegionAndStayInTheClip) {
    // An atlas whose region (2, 2, 4, 3) is green; everything around it is red.
    std::vector<std::uint32_t> px(8 * 8, Argb(255, 0, 0));
    for (int y = 2; y < 5; ++y)
        for (int x = 2; x < 6; ++x)
            px[static_cast<std::size_t>(y * 8 + x)] = Argb(0, 255, 0);
    const SoftwareImage img = Image(8, 8, px);
    const PixelRect region{2, 2, 4, 3};
    SoftwareScratch scratch;
    const PixelRect clip{10, 12, 50, 40};
    // Pass a negative expectedArea when the clip cuts off an unknown part, which skips the count.
    // The ASSERT macros return from this lambda only, so the test carries on with its next draw.
    auto check = [&](const Canvas& out, const std::string& what, double expectedArea) {
        int drawn = 0;
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x) {
                const std::uint32_t p = out.at(x, y);
                const bool inClip = x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h;
                if (!inClip) {
                    ASSERT_EQ(p, 0u) << what << " wrote outside the clip at " << x << "," << y;
                    continue;
                }
                // Region and surroundings differ in red, so even a slight blend with a texel
                // outside the region shows as a non-zero red channel.
                ASSERT_EQ(R(p), 0) << what << " took a texel from outside its region at " << x << "," << y;
                drawn += p != 0;
            }
        if (expectedArea >= 0.0) {
            // The margin allows for edge pixels: for 27 x 13 = 351 it is 43.1 pixels either way.
            EXPECT_NEAR(drawn, expectedArea, 0.1 * expectedArea + 8.0) << what;
        }
    };
    for (int w : {1, 3, 4, 7, 33}) {
        for (int h : {1, 2, 3, 19}) {
            Canvas out(70, 60, 0);
            out.target.clip = clip;
            // The largest box, 33 x 19 at (20, 20), still lies inside the clip, so the full w * h
            // is expected. Odd widths are mirrored in x and even heights in y.
            SoftwareRasteriser::DrawScaled(out.target, img, region, {20, 20, w, h}, w % 2 == 1, h % 2 == 0,
                                           {}, scratch);
            check(out, "stretch " + std::to_string(w) + "x" + std::to_string(h), w * h);
        }
    }
    // Steps of 7 degrees meet the axes only at 0, so the other draws have slanted edges.
    for (int degrees = 0; degrees < 360; degrees += 7) {
        const double r = degrees * 3.14159265358979 / 180.0;
        const double w = 27.0, h = 13.0;
        Canvas out(70, 60, 0);
        out.target.clip = clip;
        // Centred near the clip's corner, so that part of it is cut off.
        const SoftwareQuad q{15.3, 17.8, std::cos(r) * w, -std::sin(r) * w, std::sin(r) * h, std::cos(r) * h};
        SoftwareRasteriser::DrawQuad(out.target, img, region, q, {});
        check(out, "turned " + std::to_string(degrees), -1.0);
        Canvas whole(70, 60, 0);
        // Half the diagonal of 27 x 13 is about 15, and the centre is at least 18 from each clip
        // edge, so nothing is cut at any angle and the area can be checked.
        const SoftwareQuad centred{35.0, 30.0, q.ux, q.uy, q.vx, q.vy};
        whole.target.clip = clip;
        SoftwareRasteriser::DrawQuad(whole.target, img, region, centred, {});
        check(whole, "turned whole " + std::to_string(degrees), w * h);
    }
    // Quads far outside the target, degenerate or huge, draw nothing and do not fault.
    Canvas out(70, 60, 0);
    out.target.clip = clip;
    SoftwareRasteriser::DrawQuad(out.target, img, region, {-5000, 30, 40, 10, -3, 20}, {});
    // The width axis has zero length, so this quad has no area.
    SoftwareRasteriser::DrawQuad(out.target, img, region, {30, 30, 0, 0, 0, 20}, {});
    SoftwareRasteriser::DrawScaled(out.target, img, region, {-100, -100, 50, 50}, false, false, {}, scratch);
    check(out, "off target", 0.0);
    // Reuses the canvas of the draws above. The quad reaches far past the clip on all sides, so
    // all 50 * 40 = 2000 pixels of the clip should be filled.
    SoftwareRasteriser::DrawQuad(out.target, img, region, {30, 30, 3000, 1000, -900, 2500}, {});
    check(out, "huge", clip.w * clip.h);
}

} // namespace
