/*
 * Checks that the size read from an SVG's root element is the size the texture reports and
 * rasterises to, and that rows can be cut out of a document without changing the picture. Size
 * reading has three outcomes covered here: a size, an error with its reason, or success with no
 * size, where the shapes decide. Most tests read a document directly and then load the same bytes
 * as a texture, so the two paths must agree. Band tests compare separately drawn pieces with the
 * whole picture, then list documents that must be refused.
 */
#include "engine/render/SvgSize.h"

#include "engine/render/Texture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// The only shape is 5 by 4 at (1, 1), which matches none of the expected sizes below, so a size
// taken from the shapes instead of the root would fail. The prologue is put in front of the root
// unchanged.
std::string Svg(const std::string& rootAttributes, const std::string& prologue = "") {
    return prologue + "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes +
           "><rect x=\"1\" y=\"1\" width=\"5\" height=\"4\" fill=\"#ff0000\"/></svg>";
}

// The expected width and height are whole pixels, after unit conversion and rounding up.
struct SizeCase {
    const char* label;
    std::string document;
    int width;
    int height;
};

const std::vector<SizeCase>& SizeCases() {
    // Built on the first call and kept, so the returned reference stays valid. Worked values: 72pt
    // is one inch, so 96 pixels; 25.4mm and 2.54cm are also one inch each; 20.2px rounds up to 21
    // and 9.5 to 10.
    static const std::vector<SizeCase> cases = {
        {"width and height", Svg("width=\"20\" height=\"10\""), 20, 10},
        {"width, height and viewBox", Svg("width=\"20\" height=\"10\" viewBox=\"0 0 200 100\""), 20, 10},
        {"viewBox alone", Svg("viewBox=\"0 0 64 32\""), 64, 32},
        {"viewBox with commas and an offset", Svg("viewBox=\"-5,-5, 40,30\""), 40, 30},
        {"width alone takes the viewBox height", Svg("width=\"50\" viewBox=\"0 0 100 40\""), 50, 40},
        {"percentages take the viewBox", Svg("width=\"100%\" height=\"100%\" viewBox=\"0 0 48 24\""), 48, 24},
        {"pixels and fractions round up", Svg("width=\"20.2px\" height=\"9.5 \""), 21, 10},
        {"points and inches at 96 per inch", Svg("width=\"72pt\" height=\"0.5in\""), 96, 48},
        {"millimetres", Svg("width=\"25.4mm\" height=\"2.54cm\""), 96, 96},
        {"single quotes, other order", Svg("viewBox='0 0 10 10' height='12' width='30'"), 30, 12},
        {"prologue, comment and doctype",
         Svg("width=\"8\" height=\"6\"", "<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\" height=\"1\"> "
                                         "-->\n<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n"),
         8, 6},
    };
    return cases;
}

TEST(SvgSize, RootElementGivesTheSizeTheRasteriserMakes) {
    for (const SizeCase& c : SizeCases()) {
        SCOPED_TRACE(c.label);
        const Result<std::optional<SvgSize>> size = SvgSize::Read(c.document);
        // The order matters: the result must be ok before its value is read, and the optional must
        // be filled before its fields are. A failed ASSERT leaves the whole test, so later cases
        // are then not run.
        ASSERT_TRUE(size.ok()) << size.error();
        ASSERT_TRUE(size.value().has_value());
        EXPECT_EQ(size.value()->width, c.width);
        EXPECT_EQ(size.value()->height, c.height);
        // The texture's size comes from the root element; its raster at scale 1 must agree.
        auto t = Texture::LoadFromBytes(std::vector<std::uint8_t>(c.document.begin(), c.document.end()),
                                        std::string(c.label) + ".svg");
        ASSERT_FALSE(t->isPlaceholder()) << t->error();
        // Loading alone gives the logical size below without making pixels; SetRasterScale then
        // makes them.
        EXPECT_FALSE(t->hasRaster());
        EXPECT_EQ(t->width(), c.width);
        EXPECT_EQ(t->height(), c.height);
        t->SetRasterScale(1.0f);
        EXPECT_EQ(t->rasterWidth(), c.width);
        EXPECT_EQ(t->rasterHeight(), c.height);
    }
}

TEST(SvgSize, BadRootElementsAreErrorsNamingTheReason) {
    struct Case {
        std::string document;
        const char* reason;
    };
    // Each reason is only a part of the expected message. The last case fixes a leading space as
    // an error, while the size table accepts a trailing one ("9.5 ").
    const std::vector<Case> cases = {
        {"<html><body>not a picture</body></html>", "the root element is <html>, not <svg>"},
        {"just text", "no root element"},
        {Svg("width=\"wide\" height=\"10\""), "width 'wide' is not a number"},
        {Svg("width=\"20\" height=\"-4\""), "height '-4' is not above zero"},
        {Svg("width=\"2em\" height=\"10\""), "the unit 'em'"},
        {Svg("viewBox=\"0 0 10\""), "does not hold four numbers"},
        {Svg("viewBox=\"0 0 0 10\""), "not above zero"},
        {"<svg width=\"10\" height=\"10\"", "the <svg> element is not closed"},
        {Svg("width=\" 20\" height=\"10\""), "width ' 20' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const Result<std::optional<SvgSize>> size = SvgSize::Read(c.document);
        ASSERT_FALSE(size.ok());
        EXPECT_NE(size.error().find(c.reason), std::string::npos) << size.error();
    }
    // A texture from such a document is the placeholder, with the file and the reason logged.
    const std::string bad = Svg("width=\"wide\" height=\"10\"");
    auto t = Texture::LoadFromBytes(std::vector<std::uint8_t>(bad.begin(), bad.end()), "art/bad.svg");
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_NE(t->error().find("art/bad.svg"), std::string::npos) << t->error();
    EXPECT_NE(t->error().find("width 'wide' is not a number"), std::string::npos) << t->error();
}

TEST(SvgSize, ARootWithoutAnySizeIsLeftToTheShapes) {
    const std::string doc = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"0\" y=\"0\" width=\"30\" "
                            "height=\"12\" fill=\"#00ff00\"/></svg>";
    const Result<std::optional<SvgSize>> size = SvgSize::Read(doc);
    ASSERT_TRUE(size.ok()) << size.error();
    // Success with an empty optional means that no size was stated, which is distinct from an
    // error. The rect starts at the origin, so its 30 by 12 is also the extent of the drawing.
    EXPECT_FALSE(size.value().has_value());
    // The texture still loads: its size is what drawing the shapes gives.
    auto t = Texture::LoadFromBytes(std::vector<std::uint8_t>(doc.begin(), doc.end()), "shapes.svg");
    ASSERT_FALSE(t->isPlaceholder()) << t->error();
    EXPECT_EQ(t->width(), 30);
    EXPECT_EQ(t->height(), 12);
}

} // namespace

namespace {

TEST(SvgSize, ABandDrawsTheRowsOfTheWholePicture) {
    const std::string doc =
        R"svg(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" width="60" height="40" viewBox="0 0 120 80">
<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#000000"/><stop offset="100%" stop-color="#ffffff"/></linearGradient></defs>
<rect x="0" y="0" width="120" height="80" fill="url(#g)"/><circle cx="60" cy="40" r="30" fill="#ff0000"/></svg>)svg";
    auto whole = Texture::LoadFromBytes(std::vector<std::uint8_t>(doc.begin(), doc.end()), "whole.svg");
    whole->SetRasterScale(2.0f); // 120 x 80 pixels
    ASSERT_EQ(whole->rasterHeight(), 80);
    // Half-open row ranges in the 80-row raster, meeting without gaps. All begin on even rows, so
    // a band starts on a whole logical row at scale 2.
    for (const auto& [begin, end] : {std::pair{0, 26}, std::pair{26, 54}, std::pair{54, 80}}) {
        SCOPED_TRACE(testing::Message() << "rows " << begin << ".." << end);
        // The 120 is the raster width of the whole picture, and begin and end count rows of that
        // same raster.
        const std::optional<std::string> band = SvgSize::Band(doc, 120, begin, end);
        ASSERT_TRUE(band.has_value());
        auto piece =
            Texture::LoadFromBytes(std::vector<std::uint8_t>(band->begin(), band->end()), "band.svg");
        ASSERT_FALSE(piece->isPlaceholder()) << piece->error();
        piece->SetRasterScale(2.0f);
        ASSERT_EQ(piece->rasterWidth(), 120);
        // A band may come out taller than asked; only the requested rows are compared.
        ASSERT_GE(piece->rasterHeight(), end - begin);
        // Logical pixels are 2 raster pixels; compare at raster rows through both.
        int worst = 0;
        // Steps one logical row at a time and stops while both of its raster rows are inside the
        // band. For the band from 26, raster row 52 is logical row 26 of the whole and 13 of the
        // piece.
        for (int row = begin; row + 1 < end; row += 2)
            for (int x = 0; x < 60; x += 3) {
                const Color32 a = whole->GetPixel(x, row / 2), b = piece->GetPixel(x, (row - begin) / 2);
                worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        // Allows two levels per channel, since the gradient and circle edges are computed
        // separately for each piece.
        EXPECT_LE(worst, 2);
    }
}

// Cutting a band changes the viewport, so anything resolved against it would move or stretch. In
// the last case an 80 by 40 viewBox in a 40 by 40 picture is scaled by 0.5 and centred, leaving 10
// empty rows above and below. Percentages on a bounding-box gradient, as in the band test, are no
// obstacle.
TEST(SvgSize, DocumentsThatDependOnTheirViewportAreNotCutIntoBands) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a percentage on a shape",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><rect width=\"100%\" "
         "height=\"50%\" fill=\"#f00\"/></svg>"},
        {"userSpaceOnUse",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\"><linearGradient id=\"g\" "
         "gradientUnits=\"userSpaceOnUse\"/><rect width=\"40\" height=\"40\" fill=\"url(#g)\"/></svg>"},
        {"preserveAspectRatio",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 40 40\" "
         "preserveAspectRatio=\"none\"><rect width=\"40\" height=\"40\" fill=\"#f00\"/></svg>"},
        {"a viewBox of another shape",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"40\" viewBox=\"0 0 80 40\"><rect "
         "width=\"40\" height=\"40\" fill=\"#f00\"/></svg>"},
    };
    for (const auto& [label, doc] : cases) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(SvgSize::Band(doc, 40, 0, 20).has_value());
    }
    // The same width and rows work for a plain document, so the refusals above come from the
    // documents and not from the arguments.
    EXPECT_TRUE(SvgSize::Band(Svg("width=\"40\" height=\"40\""), 40, 0, 20).has_value());
}

} // namespace
