/*
 * Renders whole frames of a small scene and reads single pixels to check where sprites land, which
 * colour they get and which one is on top. A test places sprites with SpriteAt, sets their
 * properties, calls Frame and looks at the returned pixels; a later change needs a new Frame to be
 * seen. World (0, 0) falls on pixel (80, 60), one unit is 10 pixels and y points up, so a
 * Solid(20, 20) sprite at the origin covers 70..90 x 50..70. Expected coordinates throughout
 * follow from this mapping.
 */
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/RenderContext.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace engine;
using namespace render_test;

namespace {

class SpriteRendererTest : public RenderFixture {};

TEST_F(SpriteRendererTest, DrawsTintedSpriteCoveringItsWorldRectangle) {
    // A 2 x 2 unit white square at (2, 1) covers pixels 90..110 x 60..80.
    SpriteRenderer* r = SpriteAt({2.0f, 1.0f, 0.0f}, Solid(20, 20, kWhite));
    r->SetColor(Color::red());
    const Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(100, 70), kRed);
    EXPECT_EQ(p.GetPixel(91, 61), kRed);
    EXPECT_EQ(p.GetPixel(108, 78), kRed);
    EXPECT_EQ(p.GetPixel(87, 70), kBlack);
    EXPECT_EQ(p.GetPixel(100, 83), kBlack);
    // Asked after the frame has been drawn; the test for offscreen sprites expects false at the
    // same point.
    EXPECT_TRUE(r->isVisible());
}

TEST_F(SpriteRendererTest, AlphaBlendsOverWhatIsBehind) {
    SpriteAt({0.0f, 0.0f, 0.0f}, Solid(40, 40, kBlue));
    SpriteRenderer* front = SpriteAt({0.0f, 0.0f, 0.0f}, Solid(20, 20, kWhite));
    // Both squares share position and depth, so the order is what puts the white one on top.
    front->SetSortingOrder(1);
    front->SetColor(Color(1.0f, 0.0f, 0.0f, 0.5f));
    const Pixels p = Frame();
    // Half of 255 is 127.5 for both red and blue, so Near leaves room for rounding.
    EXPECT_TRUE(Near(p.GetPixel(80, 60), Color32{128, 0, 127, 255})) << int(p.GetPixel(80, 60).r);
    EXPECT_EQ(p.GetPixel(80, 77), kBlue); // outside the front square
}

TEST_F(SpriteRendererTest, MaterialColourMultipliesTheRendererColour) {
    auto material = std::make_shared<Material>("hero", Color(1.0f, 1.0f, 0.0f, 1.0f));
    SpriteRenderer* a = SpriteAt({-3.0f, 0.0f, 0.0f}, Solid(10, 10, kWhite));
    SpriteRenderer* b = SpriteAt({3.0f, 0.0f, 0.0f}, Solid(10, 10, kWhite));
    a->SetSharedMaterial(material);
    b->SetSharedMaterial(material);
    b->SetColor(Color(0.0f, 1.0f, 1.0f, 1.0f));
    Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(50, 60), (Color32{255, 255, 0, 255}));
    // Cyan (0, 1, 1) times the yellow material (1, 1, 0) leaves only green.
    EXPECT_EQ(p.GetPixel(110, 60), kGreen);
    material->SetColor(Color::red()); // one change reaches both
    p = Frame();
    EXPECT_EQ(p.GetPixel(50, 60), kRed);
    // Cyan times red is zero in all three channels, so this sprite is now painted black.
    EXPECT_EQ(p.GetPixel(110, 60), kBlack);
}

TEST_F(SpriteRendererTest, SortsByLayerThenOrderThenDepthThenCreation) {
    // Later names are drawn on top, so Front covers Default. The list is set through a static
    // call, not on a renderer.
    SortingLayer::SetLayers({"Background", "Default", "Front"});
    struct Case {
        const char* name;
        const char* layerA;
        int orderA;
        float zA;
        const char* layerB;
        int orderB;
        float zB;
        Color32 expected; // A is red, B is green; B is created second
    };
    // In the first three cases A must win although B was created later, so falling back to
    // creation order would give green and fail. The last case leaves everything equal, and the
    // newer sprite wins.
    const Case cases[] = {
        {"layer beats order", "Front", -5, 0.0f, "Default", 5, 0.0f, kRed},
        {"order within a layer", "Default", 2, 0.0f, "Default", 1, 0.0f, kRed},
        {"nearer z on top", "Default", 0, -1.0f, "Default", 0, 1.0f, kRed},
        {"creation order last", "Default", 0, 0.0f, "Default", 0, 0.0f, kGreen},
    };
    for (const Case& c : cases) {
        SpriteRenderer* a = SpriteAt({0.0f, 0.0f, c.zA}, Solid(20, 20, kRed));
        SpriteRenderer* b = SpriteAt({0.0f, 0.0f, c.zB}, Solid(20, 20, kGreen));
        a->SetSortingLayerName(c.layerA);
        a->SetSortingOrder(c.orderA);
        b->SetSortingLayerName(c.layerB);
        b->SetSortingOrder(c.orderB);
        EXPECT_EQ(Frame().GetPixel(80, 60), c.expected) << c.name;
        // Both must be gone before the next case, or they would still compete for pixel (80, 60).
        Object::DestroyImmediate(&a->gameObject());
        Object::DestroyImmediate(&b->gameObject());
    }
}

TEST_F(SpriteRendererTest, UnknownSortingLayerWarnsAndKeepsTheLayer) {
    // Must exist before the bad name is set, so that the warning is raised while the log is being
    // captured.
    LogCapture log;
    SpriteRenderer* r = SpriteAt({}, Solid(4, 4, kWhite));
    r->SetSortingLayerName("Nope");
    EXPECT_EQ(r->sortingLayerName(), "Default");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Nope"));
}

TEST_F(SpriteRendererTest, FlipRotationAndPivotPlaceThePicture) {
    // Left half red, right half blue, 4 x 2 units.
    std::vector<Color32> px(40 * 20);
    // All rows are alike, so the test does not depend on whether row 0 is the top or the bottom.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            px[static_cast<std::size_t>(y * 40 + x)] = x < 20 ? kRed : kBlue;
    auto t = Texture::FromPixels(40, 20, px, "halves");

    SpriteRenderer* r = SpriteAt({0.0f, 0.0f, 0.0f}, t);
    Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(70, 60), kRed);
    EXPECT_EQ(p.GetPixel(90, 60), kBlue);

    r->SetFlipX(true);
    p = Frame();
    EXPECT_EQ(p.GetPixel(70, 60), kBlue);
    EXPECT_EQ(p.GetPixel(90, 60), kRed);

    // Undone before turning: with the flip still on, the blue half would point down instead.
    r->SetFlipX(false);
    r->transform().SetRotationZ(90.0f); // counter-clockwise: the left (red) half now points down
    p = Frame();
    EXPECT_EQ(p.GetPixel(80, 45), kRed);
    EXPECT_EQ(p.GetPixel(80, 75), kBlue);
    // Inside the unturned picture, which spans x 60..100, but outside the turned one, which spans
    // 70..90.
    EXPECT_EQ(p.GetPixel(65, 60), kBlack);

    // Pivot at the bottom-left corner: the picture extends up and right from the position.
    r->transform().SetRotationZ(0.0f);
    r->SetSprite(Sprite::Create(t, 10.0f, {0.0f, 0.0f}));
    p = Frame();
    // With the pivot at (80, 60) the picture covers 80..120 x 60..80, so this sample and the next
    // sit just inside opposite corners.
    EXPECT_EQ(p.GetPixel(82, 62), kRed);
    EXPECT_EQ(p.GetPixel(118, 78), kBlue);
    EXPECT_EQ(p.GetPixel(78, 58), kBlack);
}

TEST_F(SpriteRendererTest, BoundsFollowPivotScaleAndRotation) {
    SpriteRenderer* r = SpriteAt({1.0f, 2.0f, 0.0f}, Solid(40, 20, kWhite)); // 4 x 2 units
    r->SetSprite(Sprite::Create(r->sprite().texture, 10.0f, {0.0f, 0.0f}));
    Bounds b = r->bounds();
    // The position (1, 2) is now the bottom-left corner, and half of 4 x 2 is added to reach the
    // centre.
    EXPECT_FLOAT_EQ(b.center.x, 3.0f);
    EXPECT_FLOAT_EQ(b.center.y, 3.0f);
    EXPECT_FLOAT_EQ(b.size().x, 4.0f);
    // Scale applies before rotation: 4 x 2 becomes 8 x 2 and then turns into 2 x 8. The other
    // order would give 4 x 4.
    r->transform().SetLocalScale({2.0f, 1.0f, 1.0f});
    r->transform().SetRotationZ(90.0f);
    b = r->bounds();
    EXPECT_NEAR(b.center.x, 0.0f, 1e-4f); // (1, 2) + rot90 of (4, 1)
    EXPECT_NEAR(b.center.y, 6.0f, 1e-4f);
    EXPECT_NEAR(b.size().x, 2.0f, 1e-4f);
    EXPECT_NEAR(b.size().y, 8.0f, 1e-4f);
}

TEST_F(SpriteRendererTest, DisabledOrInactiveRenderersAndOffscreenOnesAreNotDrawn) {
    SpriteRenderer* a = SpriteAt({0.0f, 0.0f, 0.0f}, Solid(20, 20, kRed));
    SpriteRenderer* far = SpriteAt({50.0f, 0.0f, 0.0f}, Solid(20, 20, kRed));
    a->SetEnabled(false);
    EXPECT_EQ(Frame().GetPixel(80, 60), kBlack);
    // Each switch is restored before the next is tried, so every black result has a single cause.
    // The red frame at the end shows that the sprite could be drawn all along.
    a->SetEnabled(true);
    a->gameObject().SetActive(false);
    EXPECT_EQ(Frame().GetPixel(80, 60), kBlack);
    a->gameObject().SetActive(true);
    EXPECT_EQ(Frame().GetPixel(80, 60), kRed);
    // At x = 50 the sprite would land around pixel 580, far outside the picture.
    EXPECT_FALSE(far->isVisible());
}

TEST_F(SpriteRendererTest, CamerasDrawByDepthAndTheLaterOneMayKeepTheBackground) {
    SpriteAt({0.0f, 0.0f, 0.0f}, Solid(20, 20, kRed));
    GameObject* second = GameObject::Create("overlay camera");
    second->transform().SetPosition({4.0f, 0.0f, -10.0f}); // sees the square 40 px further left
    auto* cam = second->AddComponent<Camera>();
    cam->SetOrthographicSize(6.0f);
    cam->SetDepth(1);
    // If this camera cleared the background, the square drawn by the first camera at (80, 60)
    // would be lost.
    cam->SetClearBackground(false);
    const Pixels p = Frame();
    EXPECT_EQ(p.GetPixel(80, 60), kRed); // first camera's square kept
    EXPECT_EQ(p.GetPixel(40, 60), kRed); // second camera's view of it
    // Adding a second camera with a higher depth must not replace the main one.
    EXPECT_EQ(Camera::main(), _camera);
}

} // namespace
