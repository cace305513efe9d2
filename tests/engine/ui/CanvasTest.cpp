/*
 * Draws small interfaces into a 400 x 300 image and checks chosen pixels, text layout and the
 * font's glyph count. The first tests share a fixture with a canvas: they add boxes and labels to
 * it, call Frame() for a picture or Layout(), and compare. Positions are offsets from the canvas
 * centre, pixel (200, 150), with y upwards. The back-end test starts and stops the engine itself,
 * once for each way of drawing, and the font test drives a start that must fail.
 */
#include "engine/core/SceneManager.h"
#include "engine/io/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/Font.h"
#include "tests/engine/ui/UITestSupport.h"

#include <fstream>

using namespace engine;
using namespace ui_test;

namespace {

class CanvasTest : public UIFixture {};

TEST_F(CanvasTest, InterfaceDrawsOverTheWorldWithGroupAlphaAndMasks) {
    GameObject* cam = GameObject::Create("camera");
    cam->AddComponent<Camera>()->SetBackgroundColor(Color::black());
    std::vector<Color32> white(16, Color32{255, 255, 255, 255});
    auto* world = GameObject::Create("world sprite")->AddComponent<SpriteRenderer>();
    world->SetSprite(
        Sprite::Create(Texture::FromPixels(4, 4, white, "w"), 0.4f)); // 10 x 10 units: whole view
    world->SetColor(Color::blue());

    Box(_canvasRect->transform(), {-100, 0}, {60, 60}, Color::red());
    Image* faded = Box(_canvasRect->transform(), {0, 0}, {60, 60}, Color::green());
    auto* group = faded->gameObject().AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    Image* masked = Box(_canvasRect->transform(), {100, 0}, {60, 60}, Color::blue());
    masked->SetColor(Color(0, 0, 0, 0)); // the mask owner itself is invisible
    masked->gameObject().AddComponent<RectMask2D>();
    // The mask covers x 270 to 330 and this child x 300 to 360, so only 300 to 330 can show: pixel
    // 320 is red, while 340 shows the blue world sprite behind the interface.
    Box(masked->transform(), {30, 0}, {60, 60}, Color::red()); // half inside the mask
    Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(100, 150), kRed);
    // Half of the green gives 128, and the half of the blue world that shows through gives 127.
    EXPECT_TRUE(Near(p.GetPixel(200, 150), Color32{0, 128, 127, 255})) << "green at half alpha over blue";
    EXPECT_EQ(p.GetPixel(320, 150), kRed);
    EXPECT_EQ(p.GetPixel(340, 150), kBlue) << "clipped by the mask";
    EXPECT_EQ(p.GetPixel(60, 20), kBlue);

    group->SetAlpha(0.0f);
    p = Frame();
    EXPECT_EQ(p.GetPixel(200, 150), kBlue);
}

TEST_F(CanvasTest, CanvasesDrawBySortingOrderAndADisabledCanvasHidesItsSubtree) {
    RectTransform* topRect = RectTransform::Create("popup canvas");
    auto* top = topRect->gameObject().AddComponent<Canvas>();
    top->SetSortingOrder(10);
    Box(topRect->transform(), {0, 0}, {40, 40}, Color::green());
    // Red covers x 150 to 250 and green 180 to 220, so pixel 200 tests the overlap and 230 the red
    // alone. By creation order red would be on top; the sorting order of 10 keeps green there.
    Box(_canvasRect->transform(), {0, 0}, {100, 100}, Color::red()); // created later, lower order
    RectTransform* nestedRect = RectTransform::Create("nested", &_canvasRect->transform());
    // Anchors at both corners with no size delta stretch the nested canvas over its parent, so
    // offsets inside it count from the same centre: -150 gives pixel 50.
    nestedRect->SetAnchors({0, 0}, {1, 1});
    nestedRect->SetSizeDelta({});
    auto* nested = nestedRect->gameObject().AddComponent<Canvas>();
    Box(nestedRect->transform(), {-150, 0}, {40, 40}, Color::blue());
    Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(200, 150), kGreen);
    EXPECT_EQ(p.GetPixel(230, 150), kRed);
    EXPECT_EQ(p.GetPixel(50, 150), kBlue);
    nested->SetEnabled(false);
    // The popup now sorts below the fixture's canvas, so red covers the green box at pixel 200.
    // The two changes touch different pixels, so one frame can check both.
    top->SetSortingOrder(-1);
    p = Frame();
    EXPECT_EQ(p.GetPixel(200, 150), kRed);
    EXPECT_EQ(p.GetPixel(50, 150), kBlack);
}

TEST_F(CanvasTest, SlicedImageKeepsItsBordersAndRawImageShowsATexture) {
    // 8 x 8: a red one-pixel frame around green, drawn 100 x 60 with 1-pixel borders.
    std::vector<Color32> px(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            px[static_cast<std::size_t>(y * 8 + x)] = (x == 0 || y == 0 || x == 7 || y == 7) ? kRed : kGreen;
    Sprite s = Sprite::Create(Texture::FromPixels(8, 8, px, "frame"), 100.0f);
    // Stretching the whole picture would make the side borders 100 / 8 = 12.5 units wide. Slicing
    // keeps them at one, so pixel 150 is red and 152 is already green.
    s.border = {1, 1, 1, 1};
    Image* panel = Box(_canvasRect->transform(), {0, 0}, {100, 60});
    panel->SetSprite(s);
    panel->SetType(Image::Type::Sliced);
    RectTransform* iconRect = RectTransform::Create("icon", &_canvasRect->transform());
    iconRect->SetAnchoredPosition({-150, 0});
    iconRect->SetSizeDelta({20, 20});
    std::vector<Color32> blue(4, kBlue);
    iconRect->gameObject().AddComponent<RawImage>()->SetTexture(Texture::FromPixels(2, 2, blue, "icon"));
    const Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(200, 150), kGreen);
    EXPECT_EQ(p.GetPixel(150, 150), kRed) << "left border stays one unit wide";
    EXPECT_EQ(p.GetPixel(152, 150), kGreen);
    // The panel is 60 high around y 150, so it spans 120 to 180 and 179 is its top row.
    EXPECT_EQ(p.GetPixel(200, 179), kRed);
    EXPECT_EQ(p.GetPixel(50, 150), kBlue);
}

TEST_F(CanvasTest, TextWrapsAlignsAndTintsRichRuns) {
    RectTransform* rt = RectTransform::Create("label", &_canvasRect->transform());
    rt->SetSizeDelta({200, 200});
    auto* text = rt->gameObject().AddComponent<Text>();
    text->SetFontSize(20);
    text->SetText("one two three four five six");
    Layout();
    EXPECT_GE(text->lineCount(), 2);
    // Glyph rectangles are measured from the label's centre, so a width of 200 ends at x = 100;
    // the extra 0.5 is slack.
    for (const Text::PlacedGlyph& g : text->placedGlyphs())
        EXPECT_LE(g.local.xMax(), 100.5f) << "inside the rectangle";
    // From here on the getters are read straight after a setter with no frame between, so they
    // must answer for the new settings and not for the last drawn layout.
    text->SetHorizontalOverflow(Text::HorizontalOverflow::Overflow);
    EXPECT_EQ(text->lineCount(), 1);
    EXPECT_GT(text->preferredWidth(), 200.0f);

    text->SetText("A\nB");
    text->SetAlignment(TextAnchor::UpperRight);
    ASSERT_EQ(text->lineCount(), 2);
    const auto& right = text->placedGlyphs();
    // The line break leaves no glyph of its own, so index 0 is A and index 1 is B.
    ASSERT_EQ(right.size(), 2u);
    EXPECT_NEAR(right[0].local.xMax(), 100.0f, 4.0f);
    EXPECT_GT(right[0].local.y, right[1].local.y) << "the second line is below";
    text->SetAlignment(TextAnchor::LowerLeft);
    EXPECT_NEAR(text->placedGlyphs()[1].local.yMin(), -100.0f, 8.0f);

    text->SetText("<color=#FF0000>R</color>W");
    const auto& runs = text->placedGlyphs();
    // The tags leave no glyphs either: only R and W remain, and W stands outside the tag, so it
    // must not be marked as tinted.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_TRUE(runs[0].tinted);
    EXPECT_EQ(runs[0].color, Color::red());
    EXPECT_FALSE(runs[1].tinted);

    // Drawn: a big white "W" puts white pixels inside its rectangle and nothing outside it.
    text->SetText("W");
    text->SetFontSize(80);
    text->SetAlignment(TextAnchor::MiddleCenter);
    const Pixels p = Frame();
    int white = 0, outside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const bool lit = p.GetPixel(x, y).r > 200;
            // The 200 x 200 label is centred on the canvas, so it covers x 100 to 299 and y 50 to
            // 249.
            const bool inRect = x >= 100 && x < 300 && y >= 50 && y < 250;
            white += lit && inRect;
            outside += lit && !inRect;
        }
    EXPECT_GT(white, 200);
    EXPECT_EQ(outside, 0);
}

/// The same interface drawn through SDL's software renderer and through the engine's rasteriser.
TEST_F(CanvasTest, APreparedCounterMakesItsDigitsWhenItFirstShowsAtASize) {
    RectTransform* rt = RectTransform::Create("counter", &_canvasRect->transform());
    rt->SetSizeDelta({300, 80});
    auto* counter = rt->gameObject().AddComponent<Text>();
    counter->SetFontSize(37); // a size no other test draws at
    counter->SetText("0");
    counter->PrepareFor("0123456789", 12);
    Frame();
    // Every digit exists at the label's size after its first frame, though it shows only "0".
    const std::size_t glyphs = Font::glyphCount();
    counter->SetText("987654321");
    Frame();
    // The count belongs to the font and not to one label, so the test compares it with the value
    // taken above instead of with a fixed number.
    EXPECT_EQ(Font::glyphCount(), glyphs);
    EXPECT_EQ(counter->placedGlyphs().size(), 9u);
    // At a new size (the label scaled up) the digits are made again at once, and a letter the
    // label was not prepared for is still made when it shows.
    rt->transform().SetLocalScale({1.5f, 1.5f, 1.0f});
    Frame();
    // The label shows nine digits and no 0, yet ten glyphs are added: the whole prepared set is
    // made again at the new size, not just the text on show.
    EXPECT_EQ(Font::glyphCount(), glyphs + 10);
    counter->SetText("x");
    Frame();
    EXPECT_EQ(Font::glyphCount(), glyphs + 11);
}

class InterfaceBackEndsTest : public testing_support::EngineTest {
protected:
    // Left empty, with TearDown, because the test needs two engine lives, and Draw has to add its
    // modules before it calls EngineTest::SetUp itself.
    void SetUp() override {}
    void TearDown() override {}

    // Runs one whole engine life and returns its picture. The modules go in first, then come the
    // base SetUp, the scene, three frames and the capture. The steps after the capture drop the
    // modules, cached textures and screen state, so that the second call does not inherit them
    // from the first. A failed capture gives an empty Pixels, which the caller's width check
    // catches.
    Pixels Draw(bool softwareRasteriser) {
        Application::AddModule(std::make_unique<InputModule>());
        RenderOptions o;
        o.width = 400;
        o.height = 300;
        o.softwareRasteriser = softwareRasteriser;
        Application::AddModule(std::make_unique<RenderModule>(o));
        Application::AddModule(std::make_unique<UIModule>());
        EngineTest::SetUp();
        RectTransform* canvas = RectTransform::Create("Canvas");
        canvas->gameObject().AddComponent<Canvas>();
        canvas->gameObject().AddComponent<CanvasScaler>()->SetReferenceResolution({800, 600}); // half size
        // 32 x 32: an 8-pixel red frame around green, sliced with 8-pixel borders, 300 x 200 at
        // 80 % alpha: 150 x 100 pixels with 4-pixel borders.
        std::vector<Color32> px(32 * 32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                px[static_cast<std::size_t>(y * 32 + x)] =
                    (x < 8 || y < 8 || x >= 24 || y >= 24) ? kRed : kGreen;
        Sprite frame = Sprite::Create(Texture::FromPixels(32, 32, px, "frame"), 100.0f);
        frame.border = {8, 8, 8, 8};
        RectTransform* panelRect = RectTransform::Create("panel", &canvas->transform());
        panelRect->SetSizeDelta({300, 200});
        auto* panel = panelRect->gameObject().AddComponent<Image>();
        panel->SetSprite(frame);
        panel->SetType(Image::Type::Sliced);
        panel->SetColor(Color(1.0f, 1.0f, 1.0f, 0.8f));
        // A blue square turned 30 degrees at the upper right, faded by a group.
        RectTransform* iconRect = RectTransform::Create("icon", &canvas->transform());
        // The scaler halves this offset to 140 and 90 pixels from the centre, which puts the
        // icon's middle at pixel (340, 240); its 80 units become 40 pixels.
        iconRect->SetAnchoredPosition({280, 180});
        iconRect->SetSizeDelta({80, 80});
        iconRect->transform().SetLocalRotationZ(30.0f);
        iconRect->gameObject().AddComponent<Image>()->SetColor(Color::blue());
        iconRect->gameObject().AddComponent<CanvasGroup>()->SetAlpha(0.5f);
        RectTransform* labelRect = RectTransform::Create("label", &canvas->transform());
        // Halved, -220 puts the label's centre at y = 40, and its 80 units of height become 40
        // pixels, so it spans y 20 to 60. That is the band in which the test counts lit pixels.
        labelRect->SetAnchoredPosition({0, -220});
        labelRect->SetSizeDelta({600, 80});
        auto* label = labelRect->gameObject().AddComponent<Text>();
        label->SetFontSize(40);
        label->SetAlignment(TextAnchor::MiddleCenter);
        label->SetText("Coins <b>1234</b>");
        Application::RunFrames(3);
        auto p = ScreenCapture::CaptureNow();
        EXPECT_TRUE(p.ok()) << p.error();
        EngineTest::TearDown();
        Application::ClearModules();
        Texture::ClearCache();
        Screen::Reset();
        return p.ok() ? std::move(p).value() : Pixels();
    }

    // Each channel must lie within the tolerance by itself; differences are not added up, so three
    // channels may each be off by the full amount.
    static bool Close(Color32 a, Color32 b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance && std::abs(a.a - b.a) <= tolerance;
    }
};

TEST_F(InterfaceBackEndsTest, SlicedPanelsTurnedImagesAndTextLookTheSameOnBothSoftwareBackEnds) {
    const Pixels sdl = Draw(false);
    const Pixels ours = Draw(true);
    // These stop the test if a capture failed, before pixels are read from an empty picture.
    ASSERT_EQ(sdl.width(), 400);
    ASSERT_EQ(ours.width(), 400);
    struct Point {
        int x, y;
        Color32 expected;
        const char* what;
    };
    // The panel covers x 125 to 275 and y 100 to 200. At 80 % alpha over black, 255 becomes 204.
    // Its left border is x 125 to 129 and its top border y 196 to 200, so 127 and 197 hit them.
    // The icon reaches 20 x (cos 30 + sin 30), about 27 pixels, to each side of x = 340, so its
    // left corner is near 313 and 296 is clear of it.
    const Point points[] = {
        {200, 150, {0, 204, 0, 255}, "panel middle"},
        {127, 150, {204, 0, 0, 255}, "left border, four pixels wide"},
        {132, 150, {0, 204, 0, 255}, "inside the left border"},
        {200, 197, {204, 0, 0, 255}, "top border"},
        {340, 240, {0, 0, 128, 255}, "turned icon at half alpha"},
        {296, 240, {0, 0, 0, 255}, "left of the turned icon's corner"},
        {20, 20, {0, 0, 0, 255}, "empty corner"},
    };
    for (const Point& p : points) {
        EXPECT_TRUE(Close(ours.GetPixel(p.x, p.y), p.expected, 3))
            << p.what << ": " << testing::PrintToString(ours.GetPixel(p.x, p.y));
        EXPECT_TRUE(Close(sdl.GetPixel(p.x, p.y), p.expected, 3))
            << p.what << " (SDL): " << testing::PrintToString(sdl.GetPixel(p.x, p.y));
    }
    // The label lights about as many pixels in both, in the same band.
    int litSdl = 0, litOurs = 0, close = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            litSdl += y < 60 && sdl.GetPixel(x, y).r > 128;
            litOurs += y < 60 && ours.GetPixel(x, y).r > 128;
            close += Close(sdl.GetPixel(x, y), ours.GetPixel(x, y), 16);
        }
    // Rules out two labels that agree only because neither was drawn.
    EXPECT_GT(litOurs, 300);
    EXPECT_NEAR(litOurs, litSdl, litSdl / 10);
    // 97 % of 120000 pixels is 116400, so fewer than 3600 may differ by more than 16 in some
    // channel.
    EXPECT_GT(close, 400 * 300 * 97 / 100);
}

class MissingFontTest : public testing_support::EngineTest {
protected:
    // Only adds the module: the engine is not started here, because the test calls Init itself
    // with its own settings and needs the Status it returns.
    void SetUp() override {
        Application::AddModule(std::make_unique<UIModule>());
        engine::Log::ResetCounts();
    }
    void TearDown() override { Application::ClearModules(); }
};

TEST_F(MissingFontTest, StartUpFailsNamingTheFileAndTheSetting) {
    SceneManager::RegisterScene("TestScene", [](Scene&) {});
    Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
    AppOptions o = Options();
    const std::string settings = (_dataDir / "fonts.json").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Init reads it.
    std::ofstream(settings) << R"({"render": {"font": "/nowhere/Missing.ttf"}})";
    o.settingsFile = settings;
    const Status st = Application::Init(o);
    // Shutdown and the path reset come before the checks, because a failing ASSERT returns at once
    // and would leave the changed paths in place for later tests.
    Application::Shutdown();
    Paths::Reset();
    ASSERT_FALSE(st.ok());
    EXPECT_NE(st.error().find("/nowhere/Missing.ttf"), std::string::npos) << st.error();
    EXPECT_NE(st.error().find("render.font"), std::string::npos) << st.error();
}

} // namespace
