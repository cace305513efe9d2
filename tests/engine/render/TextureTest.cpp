#include "engine/core/Log.h"
#include "engine/render/Graphics.h"
#include "tests/engine/render/RenderTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <tuple>

using namespace engine;
using namespace render_test;

namespace {

class TextureTest : public RenderFixture {
protected:
    std::string WriteFile(const std::string& name, const std::string& text) {
        const auto path = _dataDir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    static std::vector<std::uint8_t> ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// 20 x 10 document: left half red, right half blue.
const char* kHalvesSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">
<rect x="0" y="0" width="10" height="10" fill="#ff0000"/><rect x="10" y="0" width="10" height="10" fill="#0000ff"/>
</svg>)";

TEST_F(TextureTest, PngBytesDecodeToTheirPixels) {
    std::vector<Color32> px = {kRed, kGreen, kBlue, Color32{10, 20, 30, 128}};
    const std::string file = (_dataDir / "icon.png").string();
    ASSERT_TRUE(Pixels(2, 2, px).SavePNG(file).ok());
    auto t = Texture::LoadFromBytes(ReadBytes(file), "icon.png");
    ASSERT_FALSE(t->isPlaceholder()) << t->error();
    EXPECT_EQ(t->kind(), Texture::Kind::Bitmap);
    EXPECT_EQ(t->width(), 2);
    EXPECT_EQ(t->height(), 2);
    EXPECT_EQ(t->GetPixel(0, 0), kRed);
    EXPECT_EQ(t->GetPixel(1, 0), kGreen);
    EXPECT_EQ(t->GetPixel(0, 1), kBlue);
    EXPECT_EQ(t->GetPixel(1, 1), (Color32{10, 20, 30, 128}));
}

TEST_F(TextureTest, FilesAreCachedByPath) {
    const std::string file = WriteFile("halves.svg", kHalvesSvg);
    auto a = Texture::Load(file);
    auto b = Texture::Load(file);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->kind(), Texture::Kind::Vector);
    EXPECT_EQ(a->width(), 20);
    EXPECT_EQ(a->height(), 10);
    EXPECT_EQ(a->GetPixel(2, 5), kRed);
    EXPECT_EQ(a->GetPixel(17, 5), kBlue);
}

TEST_F(TextureTest, BadSourcesLogOnceAndDrawAVisiblePlaceholder) {
    LogCapture log;
    const std::string missing = (_dataDir / "art" / "nothing.svg").string();
    auto t = Texture::Load(missing);
    Texture::Load(missing);
    EXPECT_TRUE(t->isPlaceholder());
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, missing));

    const std::string garbage = WriteFile("broken.png", "this is not a picture");
    auto broken = Texture::Load(garbage);
    EXPECT_TRUE(broken->isPlaceholder());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "broken.png"));

    const std::string cut = std::string(kHalvesSvg).substr(0, 60); // a download cut short
    auto badSvg = Texture::LoadFromBytes(std::vector<std::uint8_t>(cut.begin(), cut.end()), "download.svg");
    EXPECT_TRUE(badSvg->isPlaceholder());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "download.svg"));

    // The placeholder is drawn where the sprite stands, in magenta and grey.
    GameObject* go = GameObject::Create("missing art");
    auto* r = go->AddComponent<SpriteRenderer>();
    Sprite s = Sprite::Create(t, Rect{0, 0, 40, 40}, {0.5f, 0.5f}, 10.0f);
    r->SetSprite(s);
    const Pixels p = Frame();
    bool magenta = false, grey = false;
    for (int x = 62; x < 98; ++x) {
        magenta |= p.GetPixel(x, 60) == Color32{255, 0, 255, 255};
        grey |= p.GetPixel(x, 60) == Color32{60, 60, 60, 255};
    }
    EXPECT_TRUE(magenta);
    EXPECT_TRUE(grey);
    EXPECT_EQ(p.GetPixel(57, 60), kBlack);
}

TEST_F(TextureTest, SvgIsRasterisedAtTheResolutionItIsDrawnAt) {
    _camera->SetOrthographicSize(1.5f); // 40 pixels per unit
    auto t = Texture::Load(WriteFile("halves.svg", kHalvesSvg));
    SpriteAt({0.0f, 0.0f, 0.0f}, t); // 2 x 1 units = 80 x 40 pixels, 4 per logical pixel
    // Loading reads the size and makes no pixels; the first frame makes them at the drawn size
    // and already shows them.
    EXPECT_FALSE(t->hasRaster());
    EXPECT_EQ(t->rasterWidth(), 0);
    const Pixels first = Frame();
    EXPECT_FLOAT_EQ(t->rasterScale(), 4.0f);
    EXPECT_EQ(t->rasterWidth(), 80);
    EXPECT_TRUE(Near(first.GetPixel(78, 60), kRed, 2));
    EXPECT_TRUE(Near(first.GetPixel(81, 60), kBlue, 2));
    const Pixels p = Frame();
    // The edge between the halves at x = 80 is sharp: one pixel either side is pure.
    EXPECT_TRUE(Near(p.GetPixel(78, 60), kRed, 2));
    EXPECT_TRUE(Near(p.GetPixel(81, 60), kBlue, 2));
    EXPECT_TRUE(Near(p.GetPixel(42, 60), kRed, 2));

    // Drawn much smaller for a while, it is rasterised down again.
    _camera->SetOrthographicSize(15.0f); // 4 pixels per unit: 0.4 per logical pixel
    for (int i = 0; i < 31; ++i)
        Application::RunFrame();
    EXPECT_LT(t->rasterScale(), 0.6f);
    EXPECT_GE(t->rasterScale(), 0.4f);
}

/// Draws a texture over the frame after the cameras, as the interface does.
class OverlayDraw : public RenderOverlay {
public:
    OverlayDraw(std::shared_ptr<Texture> texture, Rect screen)
        : _texture(std::move(texture)), _screen(screen) {}
    void DrawOverlay() override {
        // As the interface's images do: note the screen pixels a logical pixel covers, then draw.
        _texture->NoteDrawScale(_screen.width / 20.0f);
        Graphics::DrawTexture(*_texture, {0.0f, 0.0f, 20.0f, 10.0f}, _screen, Color::white());
    }

private:
    std::shared_ptr<Texture> _texture;
    Rect _screen;
};

TEST_F(TextureTest, APictureTheInterfaceDrawsLargerThanTheSceneIsMadeAtTheLargerSizeForTheFirstFrame) {
    // The scene's pictures start on the pool before the interface is measured; one that the
    // interface then draws larger (8 screen pixels a logical one, the sprite 4) is made again at
    // that size before the frame is drawn, so the first frame's overlay is as sharp as later ones.
    _camera->SetOrthographicSize(1.5f); // 40 pixels per unit: the sprite at 4 per logical pixel
    auto t = Texture::Load(WriteFile("both.svg", kHalvesSvg));
    SpriteAt({0.0f, 1.0f, 0.0f}, t);
    OverlayDraw overlay(t, {0.0f, 0.0f, 160.0f, 80.0f});
    auto* module = Application::GetModule<RenderModule>();
    module->AddOverlay(&overlay);
    const Pixels first = Frame();
    EXPECT_FLOAT_EQ(t->rasterScale(), 8.0f);
    EXPECT_EQ(t->rasterWidth(), 160);
    // The edge between the halves at x = 80 is sharp: the pixels on either side of it are pure
    // (drawn from the raster of the sprite's size, stretched twice, they would be blends).
    EXPECT_TRUE(Near(first.GetPixel(79, 40), kRed, 2));
    EXPECT_TRUE(Near(first.GetPixel(80, 40), kBlue, 2));
    module->RemoveOverlay(&overlay);
}

TEST_F(TextureTest, PicturesFirstDrawnTogetherAreRasterisedTogetherAtTheirSizes) {
    _camera->SetOrthographicSize(1.5f); // 40 pixels per unit
    // A picture big enough to be rasterised in bands beside two small ones, all new this frame.
    const std::string big =
        R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="500" height="300" viewBox="0 0 500 300">
<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#000080"/><stop offset="1" stop-color="#80c0ff"/></linearGradient></defs>
<rect x="0" y="0" width="500" height="300" fill="url(#g)"/><circle cx="250" cy="150" r="97" fill="#ffff00"/></svg>)svg";
    auto sky = Texture::Load(WriteFile("big.svg", big));
    auto left = Texture::Load(WriteFile("left.svg", kHalvesSvg));
    auto right = Texture::LoadFromBytes(std::vector<std::uint8_t>(big.begin(), big.end()), "copy.svg");
    GameObject* skyObject = GameObject::Create("sky");
    skyObject->transform().SetPosition({0.0f, 0.0f, 5.0f});
    auto* skyRenderer = skyObject->AddComponent<SpriteRenderer>();
    skyRenderer->SetSprite(Sprite::Create(sky, 10.0f)); // 50 x 30 units: 4 screen pixels per logical one
    skyRenderer->SetSortingOrder(-1);
    SpriteAt({-1.0f, 0.0f, 0.0f}, left); // 4 per logical pixel
    GameObject* small = GameObject::Create("small");
    small->transform().SetPosition({1.5f, 1.0f, 0.0f});
    small->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Create(right, 800.0f)); // 0.05 per pixel
    const Pixels p = Frame();
    EXPECT_FLOAT_EQ(sky->rasterScale(), 4.0f);
    EXPECT_EQ(sky->rasterWidth(), 2000); // 2.4 million pixels: made in bands
    EXPECT_EQ(sky->rasterHeight(), 1200);
    EXPECT_FLOAT_EQ(left->rasterScale(), 4.0f);
    EXPECT_NEAR(right->rasterScale(), 0.05f, 0.005f); // 25 pixels wide on screen
    // The banded raster is the picture: the gradient and the circle continue across the bands.
    // (The same picture with its default aspect rule spelled out is never cut into bands.)
    Texture& banded = *sky;
    std::string unbanded = big;
    unbanded.insert(unbanded.find(" width="), " preserveAspectRatio=\"xMidYMid meet\"");
    auto whole =
        Texture::LoadFromBytes(std::vector<std::uint8_t>(unbanded.begin(), unbanded.end()), "whole.svg");
    whole->SetRasterScale(4.0f);
    for (int y = 5; y < 300; y += 20)
        for (int x = 5; x < 500; x += 40) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_TRUE(Near(banded.GetPixel(x, y), whole->GetPixel(x, y), 2));
        }
    // And the first frame shows all three: the big circle behind, the halves at the left (pixels
    // 0..80), the small copy's circle at the top right.
    const Color32 yellow{255, 255, 0, 255};
    EXPECT_TRUE(Near(p.GetPixel(120, 100), yellow, 2));
    EXPECT_TRUE(Near(p.GetPixel(20, 60), kRed, 2));
    EXPECT_TRUE(Near(p.GetPixel(60, 60), kBlue, 2));
    EXPECT_TRUE(Near(p.GetPixel(140, 20), yellow, 8));
}

// 500 x 300: a gradient sky and round shapes all the way down, so that every band of rows holds
// edges. (No long straight edges: the rasteriser steps a slanted edge's position from where the
// band it draws begins, so a long one comes out a few levels different in different cuts, as it
// does for the bands of a picture made at once.)
const char* kTallSvg =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="500" height="300" viewBox="0 0 500 300">
<defs><linearGradient id="g" x1="0%" y1="0%" x2="0%" y2="100%"><stop offset="0" stop-color="#2040a0"/><stop offset="1" stop-color="#c0e0ff"/></linearGradient></defs>
<rect x="0" y="0" width="500" height="300" fill="url(#g)"/>
<circle cx="100" cy="40" r="30" fill="#ffffff" stroke="#604060" stroke-width="4"/><circle cx="400" cy="150" r="45" fill="#ffff00"/>
<ellipse cx="250" cy="150" rx="60" ry="110" fill="#c08060"/><circle cx="60" cy="230" r="50" fill="#30a030"/>
<rect x="300" y="230" width="150" height="50" rx="20" fill="#8040c0"/></svg>)svg";

/// The same picture with its default aspect rule spelled out: never cut, so made whole at once.
std::string Uncut(std::string doc) {
    doc.insert(doc.find(" width="), " preserveAspectRatio=\"xMidYMid meet\"");
    return doc;
}

/// How many pixels of two frames differ by more than `levels` in a channel.
int PixelsApart(const Pixels& a, const Pixels& b, int levels) {
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const Color32 p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            apart +=
                std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > levels ? 1 : 0;
        }
    return apart;
}

TEST_F(TextureTest, ABigPictureIsMadeFirstInTheRowsTheFrameShowsAndLooksAsIfMadeWhole) {
    _camera->SetOrthographicSize(1.5f); // 40 pixels per unit
    auto tall = Texture::Load(WriteFile("tall.svg", kTallSvg));
    auto whole = Texture::Load(WriteFile("whole.svg", Uncut(kTallSvg)));
    // 50 x 30 units, 4 screen pixels per logical one: a raster of 2000 x 1200 of which the
    // 160 x 120 target shows rows 540 to 660 at first. Then rows far from those, at once (the
    // pool starts on the rest with that frame, so the draw makes what it needs itself) and again,
    // and the whole picture drawn small: each time what the uncut picture shows.
    struct View {
        const char* label;
        Vector3 position;
        float size;
    };
    const std::vector<View> views = {{"the first view", {0.0f, 0.0f, -10.0f}, 1.5f},
                                     {"the top rows", {-10.0f, 13.0f, -10.0f}, 1.5f},
                                     {"the bottom rows", {8.0f, -13.0f, -10.0f}, 1.5f},
                                     {"the top rows again", {-10.0f, 13.0f, -10.0f}, 1.5f},
                                     {"all of it", {0.0f, 0.0f, -10.0f}, 16.0f}};
    SpriteRenderer* sprite = SpriteAt({0.0f, 0.0f, 0.0f}, tall);
    auto drawAll = [&](std::shared_ptr<Texture> texture) {
        sprite->SetSprite(Sprite::Create(std::move(texture), 10.0f));
        std::vector<Pixels> frames;
        for (const View& v : views) {
            _camera->transform().SetPosition(v.position);
            _camera->SetOrthographicSize(v.size);
            frames.push_back(Frame());
            if (frames.size() == 1) {
                EXPECT_EQ(sprite->sprite().texture->rasterWidth(), 2000);
                EXPECT_EQ(sprite->sprite().texture->rasterHeight(), 1200);
            }
        }
        return frames;
    };
    const std::vector<Pixels> cut = drawAll(tall);
    tall->CompleteTiles();
    EXPECT_EQ(tall->missingTileCount(), 0u);
    EXPECT_EQ(tall->rasterWidth(), 2000);
    const std::vector<Pixels> reference = drawAll(whole);
    EXPECT_EQ(whole->missingTileCount(), 0u);
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(views[i].label);
        EXPECT_EQ(PixelsApart(cut[i], reference[i], 2), 0);
    }
}

TEST_F(TextureTest, APictureMadeWholeInBandsOnThePoolDrawsAsIfMadeInOnePiece) {
    // Made at once at 2000 x 1200 (what a draw of a new size asks for): two bands rasterised side
    // by side, each storing its rows straight into the picture. Seen across the band line (row
    // 600, in the first view) and at both ends, it is the picture the uncut document gives.
    _camera->SetOrthographicSize(1.5f); // 40 pixels per unit: 4 per logical pixel
    auto banded = Texture::Load(WriteFile("tall.svg", kTallSvg));
    auto whole = Texture::Load(WriteFile("whole.svg", Uncut(kTallSvg)));
    SpriteRenderer* sprite = SpriteAt({0.0f, 0.0f, 0.0f}, banded);
    const std::vector<Vector3> views = {
        {0.0f, 0.0f, -10.0f}, {-20.0f, 13.5f, -10.0f}, {22.0f, -13.5f, -10.0f}};
    auto drawAll = [&](std::shared_ptr<Texture> texture) {
        texture->SetRasterScale(4.0f);
        EXPECT_EQ(texture->rasterWidth(), 2000);
        EXPECT_EQ(texture->rasterHeight(), 1200);
        sprite->SetSprite(Sprite::Create(std::move(texture), 10.0f));
        std::vector<Pixels> frames;
        for (const Vector3& at : views) {
            _camera->transform().SetPosition(at);
            frames.push_back(Frame());
        }
        return frames;
    };
    const std::vector<Pixels> cut = drawAll(banded);
    const std::vector<Pixels> reference = drawAll(whole);
    EXPECT_FLOAT_EQ(banded->rasterScale(), 4.0f); // the draws kept the raster made at once
    for (std::size_t i = 0; i < views.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PixelsApart(cut[i], reference[i], 2), 0);
        EXPECT_GT(PixelsApart(cut[i], Pixels(160, 120, std::vector<Color32>(160 * 120)), 40), 10000); // drawn
    }
}

TEST_F(TextureTest, OnlyTheRowsAFirstFrameShowsAreMadeBeforeItIsDrawn) {
    _camera->SetOrthographicSize(1.5f);
    auto tall = Texture::Load(WriteFile("tall.svg", kTallSvg));
    SpriteAt({0.0f, 0.0f, 0.0f}, tall);
    Application::RunFrame();
    // The shown rows and their margin, a band of them: the rows above and below are still to come.
    EXPECT_EQ(tall->rasterWidth(), 2000);
    EXPECT_GE(tall->missingTileCount(), 2u);
    tall->CompleteTiles();
    EXPECT_EQ(tall->missingTileCount(), 0u);
}

TEST_F(TextureTest, ScreenshotsKeepEveryPixel) {
    // Tall enough to be compressed in several pieces joined into one stream.
    const int w = 61, h = 333;
    std::vector<Color32> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back({static_cast<std::uint8_t>(x * 4), static_cast<std::uint8_t>(y),
                          static_cast<std::uint8_t>((x * y) % 251),
                          static_cast<std::uint8_t>(255 - (x + y) % 200)});
    const std::string file = (_dataDir / "shot" / "big.png").string();
    ASSERT_TRUE(Pixels(w, h, px).SavePNG(file).ok());
    auto t = Texture::LoadFromBytes(ReadBytes(file), "big.png");
    ASSERT_FALSE(t->isPlaceholder()) << t->error();
    ASSERT_EQ(t->width(), w);
    ASSERT_EQ(t->height(), h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            wrong += t->GetPixel(x, y) == px[static_cast<std::size_t>(y * w + x)] ? 0 : 1;
    EXPECT_EQ(wrong, 0);
}

TEST_F(TextureTest, PicturesTheSceneHoldsButHasNotDrawnAreRasterisedAheadAndKeptWhenTheyFit) {
    _camera->SetOrthographicSize(1.5f); // 40 pixels per unit: 4 per logical pixel of a halves sprite
    SpriteAt({0.0f, 0.0f, 0.0f}, Texture::Load(WriteFile("shown.svg", kHalvesSvg)));
    // Pooled parts: one shown later at the size it rests at, one shown twice as large, one off
    // screen and one stretched so far that its raster would be the largest allowed.
    struct Pooled {
        const char* file;
        float shownScale;
        int aheadWidth; // 0: not made ahead
        int shownWidth;
    };
    const std::vector<Pooled> cases{
        {"same.svg", 1.0f, 80, 80},
        {"larger.svg", 2.0f, 80, 160},
        {"huge.svg", 1.0f, 0, 4096},
    };
    std::vector<std::shared_ptr<Texture>> textures;
    std::vector<GameObject*> objects;
    for (const Pooled& c : cases) {
        textures.push_back(Texture::Load(WriteFile(c.file, kHalvesSvg)));
        SpriteRenderer* r = SpriteAt({30.0f, 0.0f, 0.0f}, textures.back()); // far off screen
        if (std::string(c.file) == "huge.svg")
            r->transform().SetLocalScale({52.0f, 52.0f, 1.0f}); // 4160 pixels wide
        r->gameObject().SetActive(false);
        objects.push_back(&r->gameObject());
    }
    for (int i = 0; i < 3; ++i)
        Application::RunFrame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(textures[i]->rasterWidth(), cases[i].aheadWidth);
    }
    // A copy added later at twice the size (a pool filled a copy a frame): the guess grows to it.
    SpriteRenderer* copy = SpriteAt({30.0f, 0.0f, 0.0f}, textures[0]);
    copy->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    copy->gameObject().SetActive(false);
    for (int i = 0; i < 2; ++i)
        Application::RunFrame();
    EXPECT_EQ(textures[0]->rasterWidth(), 160);
    // Shown on screen: a raster made ahead is kept when the draw asks for its size, and made
    // again at once at the size the draw asks for otherwise (larger or smaller), as a first draw
    // makes it.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Transform& t = objects[i]->transform();
        t.SetPosition({0.0f, 0.0f, 0.0f});
        if (cases[i].shownScale != 1.0f)
            t.SetLocalScale({cases[i].shownScale, cases[i].shownScale, 1.0f});
        objects[i]->SetActive(true);
    }
    Application::RunFrame();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].file);
        EXPECT_EQ(textures[i]->rasterWidth(), cases[i].shownWidth);
    }
}

TEST_F(TextureTest, AGrowingSpriteThatTellsItsLargestScaleIsRasterisedAheadAtItOnceAndKeepsIt) {
    // 10 pixels per unit: one screen pixel per logical pixel of a halves sprite at world scale 1.
    // Both grow from a tenth to one and a half under a parent of scale 2 (a world scale of 3 at
    // the end); only the first one says so.
    GameObject* parent = GameObject::Create("parent");
    parent->transform().SetLocalScale({2.0f, 2.0f, 1.0f});
    auto told = Texture::Load(WriteFile("told.svg", kHalvesSvg));
    auto untold = Texture::Load(WriteFile("untold.svg", kHalvesSvg));
    SpriteRenderer* withHint = SpriteAt({-4.0f, 0.0f, 0.0f}, told);
    SpriteRenderer* without = SpriteAt({4.0f, 0.0f, 0.0f}, untold);
    withHint->SetLargestDrawScale(1.5f);
    for (SpriteRenderer* r : {withHint, without}) {
        r->transform().SetParent(&parent->transform(), true);
        r->transform().SetLocalScale({0.1f, 0.1f, 1.0f});
        r->gameObject().SetActive(false);
    }
    for (int i = 0; i < 3; ++i)
        Application::RunFrame();
    // World scale 3: the next quarter-octave step up, 2^(7/4), times 20 logical pixels.
    const int largest = 67;
    EXPECT_EQ(told->rasterWidth(), largest);
    // Without the hint, the guess is the size it stands at (0.2, stepped up to 2^(-9/4)).
    EXPECT_EQ(untold->rasterWidth(), 4);

    withHint->gameObject().SetActive(true);
    without->gameObject().SetActive(true);
    std::vector<int> toldWidths, untoldWidths;
    for (int step = 1; step <= 15; ++step) {
        const float s = 0.1f * static_cast<float>(step);
        withHint->transform().SetLocalScale({s, s, 1.0f});
        without->transform().SetLocalScale({s, s, 1.0f});
        Application::RunFrame();
        toldWidths.push_back(told->rasterWidth());
        untoldWidths.push_back(untold->rasterWidth());
    }
    EXPECT_EQ(toldWidths, std::vector<int>(15, largest));
    // The other one is made again as it grows, to within 10 % of the 60 pixels it ends at.
    std::sort(untoldWidths.begin(), untoldWidths.end());
    EXPECT_GE(std::unique(untoldWidths.begin(), untoldWidths.end()) - untoldWidths.begin(), 3);
    EXPECT_GE(untold->rasterWidth(), 55);

    // The hinted one draws as usual: 60 x 30 pixels about (40, 60), red on the left.
    const Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(25, 60), kRed);
    EXPECT_EQ(p.GetPixel(55, 60), kBlue);
    EXPECT_EQ(p.GetPixel(5, 60), kBlack);
}

TEST_F(TextureTest, PixelTexturesTakeBlockUpdates) {
    auto t = Texture::FromPixels(4, 4, {}, "atlas");
    EXPECT_EQ(t->GetPixel(1, 1), Color32{});
    const std::vector<Color32> block(4, kGreen);
    t->SetPixels(1, 1, 2, 2, block);
    EXPECT_EQ(t->GetPixel(1, 1), kGreen);
    EXPECT_EQ(t->GetPixel(2, 2), kGreen);
    EXPECT_EQ(t->GetPixel(3, 3), Color32{});
    t->SetPixels(3, 3, 2, 2, block); // clipped, no overrun
    EXPECT_EQ(t->GetPixel(3, 3), kGreen);
}

} // namespace
