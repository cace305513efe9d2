/*
 * Checks how anchors, pivot, position and size turn into pixels on a screen whose origin is the
 * lower-left corner. The tests build rectangles under the fixture's canvas, run Layout() and
 * compare screenRect() with values worked out by hand. They go from a fixed parent to offsets,
 * canvas scaling, a safe area and finally scale and rotation. The scaling and safe-area tests
 * change the canvas scale or the screen size, so the plain 400 x 300 units no longer hold there.
 */
#include "engine/core/Log.h"
#include "tests/engine/ui/UITestSupport.h"

using namespace engine;
using namespace ui_test;

namespace {

class RectTransformTest : public UIFixture {};

TEST_F(RectTransformTest, AnchorsPivotAndSizeDeltaGiveTheScreenRectangle) {
    // The canvas is 400 x 300; a 200 x 100 panel at its centre is the parent of each case.
    RectTransform* panel = RectTransform::Create("panel", &_canvasRect->transform());
    panel->SetSizeDelta({200, 100});
    struct Case {
        const char* name;
        Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
        Rect screen;
    };
    // The panel covers x 100..300 and y 100..200. In the moved case the anchor point is (200,
    // 150), the pivot lands on (230, 140), and half of 40 x 20 is taken off to give (210, 130).
    // The stretched case adds its size delta to the panel's 200 x 100, which gives 180 x 90.
    const Case cases[] = {
        {"centred fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {40, 20}, {180, 140, 40, 20}},
        {"moved from the centre",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {30, -10},
         {40, 20},
         {210, 130, 40, 20}},
        {"stretched with a margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {110, 105, 180, 90}},
        {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {5, -5}, {50, 30}, {105, 165, 50, 30}},
        {"right edge column", {1, 0}, {1, 1}, {1, .5f}, {0, 0}, {30, 0}, {270, 100, 30, 100}},
    };
    for (const Case& c : cases) {
        RectTransform* rt = RectTransform::Create(c.name, &panel->transform());
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.anchored);
        rt->SetSizeDelta(c.sizeDelta);
        Layout();
        const Rect s = rt->screenRect();
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f) << c.name;
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f) << c.name;
        EXPECT_NEAR(s.width, c.screen.width, 1e-3f) << c.name;
        EXPECT_NEAR(s.height, c.screen.height, 1e-3f) << c.name;
    }
}

TEST_F(RectTransformTest, OffsetsAreTheEdgesFromTheAnchorBox) {
    RectTransform* rt = RectTransform::Create("fill", &_canvasRect->transform());
    rt->SetAnchors({0.1f, 0.2f}, {0.9f, 0.8f});
    rt->SetOffsetMin({10, 5});
    rt->SetOffsetMax({-10, -5});
    // The size delta is offsetMax minus offsetMin: -10 - 10 = -20 across and -5 - 5 = -10 up.
    EXPECT_EQ(rt->sizeDelta(), (Vector2{-20, -10}));
    EXPECT_EQ(rt->offsetMin(), (Vector2{10, 5}));
    EXPECT_EQ(rt->offsetMax(), (Vector2{-10, -5}));
    Layout();
    const Rect s = rt->screenRect();
    EXPECT_NEAR(s.x, 50.0f, 1e-3f); // 0.1 x 400 + 10
    EXPECT_NEAR(s.y, 65.0f, 1e-3f); // 0.2 x 300 + 5
    EXPECT_NEAR(s.xMax(), 350.0f, 1e-3f);
    EXPECT_NEAR(s.yMax(), 235.0f, 1e-3f);
    rt->SetOffsetMin({});
    rt->SetOffsetMax({});
    // No Layout() runs after the offsets are cleared, so screenRect() has to follow them by
    // itself; the left edge falls back to 0.1 x 400 = 40.
    EXPECT_NEAR(rt->screenRect().x, 40.0f, 1e-3f);
}

TEST_F(RectTransformTest, ScalerMatchesWidthOrHeightOnALogScale) {
    struct Case {
        Vector2 screen, reference;
        float match, expected;
    };
    // The width and height ratios are blended as logarithms: 800/400 = 2 and 600/600 = 1 at match
    // 0.5 give 2^0.5 = 1.414, where a plain average would give 1.5. When both ratios are 2 the
    // match has no effect.
    const Case cases[] = {
        {{1280, 720}, {1920, 1080}, 0.0f, 0.666667f}, {{2340, 1080}, {1920, 1080}, 1.0f, 1.0f},
        {{2340, 1080}, {1920, 1080}, 0.0f, 1.21875f}, {{800, 600}, {400, 600}, 0.5f, 1.414214f},
        {{800, 600}, {400, 300}, 0.3f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CanvasScaler::ScaleForScreen(c.screen, c.reference, c.match), c.expected, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;

    // On the canvas: a 1200 x 600 reference matched by width on the 400 x 300 screen gives 1/3,
    // so the canvas is 1200 x 900 units and a 600-unit box is 200 pixels wide.
    auto* scaler = _canvasRect->gameObject().AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({1200, 600});
    scaler->SetMatchWidthOrHeight(0.0f);
    Image* box = Box(_canvasRect->transform(), {0, 0}, {600, 300});
    Layout();
    EXPECT_NEAR(_canvas->scaleFactor(), 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(_canvasRect->rect().height, 900.0f, 1e-2f);
    EXPECT_NEAR(box->rectTransform()->screenRect().width, 200.0f, 1e-3f);
    scaler->SetMatchWidthOrHeight(1.0f); // 300 / 600: one half
    Layout();
    EXPECT_NEAR(box->rectTransform()->screenRect().width, 300.0f, 1e-3f);
}

TEST_F(RectTransformTest, SafeAreaFractionsFitARectangleToTheSafeArea) {
    Screen::SetSizeOverride(2340, 1080);
    Screen::SetSafeAreaOverride({80, 0, 2180, 1040});
    Layout();
    const Rect safe = Screen::safeArea();
    const Rect pixels = _canvas->pixelRect();
    EXPECT_EQ(pixels, (Rect{0, 0, 2340, 1080}));
    RectTransform* area = RectTransform::Create("safe", &_canvasRect->transform());
    // Anchors are fractions of the canvas, so the pixel edges are divided by the screen size:
    // 80/2340 on the left and (80 + 2180)/2340 on the right. Zero offsets then keep the rectangle
    // on that anchor box.
    area->SetAnchors({safe.x / pixels.width, safe.y / pixels.height},
                     {safe.xMax() / pixels.width, safe.yMax() / pixels.height});
    area->SetOffsetMin({});
    area->SetOffsetMax({});
    Layout();
    const Rect s = area->screenRect();
    EXPECT_NEAR(s.x, 80.0f, 1e-2f);
    EXPECT_NEAR(s.y, 0.0f, 1e-2f);
    EXPECT_NEAR(s.width, 2180.0f, 1e-2f);
    EXPECT_NEAR(s.height, 1040.0f, 1e-2f);
}

TEST_F(RectTransformTest, TransformScaleAndRotationTurnTheRectangleAboutItsPivot) {
    Image* box = Box(_canvasRect->transform(), {0, 0}, {100, 40});
    box->transform().SetLocalScale({0.5f, 0.5f, 1.0f});
    Layout();
    EXPECT_NEAR(box->rectTransform()->screenRect().width, 50.0f, 1e-3f);
    // At half scale the box spans x 175..225, so 224 is inside; 240 would be inside only the
    // unscaled 150..250.
    EXPECT_TRUE(box->rectTransform()->ContainsScreenPoint({224, 150}));
    EXPECT_FALSE(box->rectTransform()->ContainsScreenPoint({240, 150}));
    box->transform().SetLocalScale({1, 1, 1});
    box->transform().SetLocalRotationZ(90.0f);
    // A quarter turn swaps the sides: the box now spans x 180..220 and y 100..200. It is tested
    // without a new Layout().
    EXPECT_TRUE(box->rectTransform()->ContainsScreenPoint({200, 195}));
    EXPECT_FALSE(box->rectTransform()->ContainsScreenPoint({240, 150}));
}

} // namespace
