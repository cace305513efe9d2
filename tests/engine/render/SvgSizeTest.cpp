#include "engine/render/SvgSize.h"

#include "engine/render/Texture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

std::string Svg(const std::string& rootAttributes, const std::string& prologue = "") {
    return prologue + "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes +
           "><rect x=\"1\" y=\"1\" width=\"5\" height=\"4\" fill=\"#ff0000\"/></svg>";
}

struct SizeCase {
    const char* label;
    std::string document;
    int width;
    int height;
};

const std::vector<SizeCase>& SizeCases() {
    static const std::vector<SizeCase> cases = {
        {"width and height", Svg("width=\"20\" height=\"10\""), 20, 10},
        {"width, height and viewBox", Svg("width=\"20\" height=\"10\" viewBox=\"0 0 200 100\""), 20, 10},
        {"viewBox alone", Svg("viewBox=\"0 0 64 32\""), 64, 32},
        {"viewBox with commas and an offset", Svg("viewBox=\"-5,-5, 40,30\""), 40, 30},
        {"width alone takes the viewBox height", Svg("width=\"50\" viewBox=\"0 0 100 40\""), 50, 40},
        {"percentages take the viewBox", Svg("width=\"100%\" height=\"100%\" viewBox=\"0 0 48 24\""), 48, 24},
        {"pixels and fractions round up", Svg("width=\"20.2px\" height=\" 9.5 \""), 21, 10},
        {"points and inches at 96 per inch", Svg("width=\"72pt\" height=\"0.5in\""), 96, 48},
        {"millimetres", Svg("width=\"25.4mm\" height=\"2.54cm\""), 96, 96},
        {"single quotes, other order", Svg("viewBox='0 0 10 10' height='12' width='30'"), 30, 12},
        {"prologue, comment and doctype",
         Svg("width=\"8\" height=\"6\"", "<?xml version=\"1.0\"?>\n<!-- <svg width=\"1\" height=\"1\"> "
                                         "-->\n<!DOCTYPE svg [ <!ENTITY a \"b\"> ]>\n"),
         8, 6},
        {"a '>' inside a value", Svg("data-note=\"a > b\" width=\"14\" height=\"7\""), 14, 7},
    };
    return cases;
}

TEST(SvgSize, RootElementGivesTheSizeTheRasteriserMakes) {
    for (const SizeCase& c : SizeCases()) {
        SCOPED_TRACE(c.label);
        const Result<std::optional<SvgSize>> size = SvgSize::Read(c.document);
        ASSERT_TRUE(size.ok()) << size.error();
        ASSERT_TRUE(size.value().has_value());
        EXPECT_EQ(size.value()->width, c.width);
        EXPECT_EQ(size.value()->height, c.height);
        // The texture's size comes from the root element; its raster at scale 1 must agree.
        auto t = Texture::LoadFromBytes(std::vector<std::uint8_t>(c.document.begin(), c.document.end()),
                                        std::string(c.label) + ".svg");
        ASSERT_FALSE(t->isPlaceholder()) << t->error();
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
    const std::vector<Case> cases = {
        {"<html><body>not a picture</body></html>", "the root element is <html>, not <svg>"},
        {"just text", "no root element"},
        {Svg("width=\"wide\" height=\"10\""), "width 'wide' is not a number"},
        {Svg("width=\"20\" height=\"-4\""), "height '-4' is not above zero"},
        {Svg("width=\"2em\" height=\"10\""), "the unit 'em'"},
        {Svg("viewBox=\"0 0 10\""), "does not hold four numbers"},
        {Svg("viewBox=\"0 0 0 10\""), "not above zero"},
        {"<svg width=\"10\" height=\"10\"", "the <svg> element is not closed"},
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
    EXPECT_FALSE(size.value().has_value());
    // The texture still loads: its size is what drawing the shapes gives.
    auto t = Texture::LoadFromBytes(std::vector<std::uint8_t>(doc.begin(), doc.end()), "shapes.svg");
    ASSERT_FALSE(t->isPlaceholder()) << t->error();
    EXPECT_EQ(t->width(), 30);
    EXPECT_EQ(t->height(), 12);
}

} // namespace
