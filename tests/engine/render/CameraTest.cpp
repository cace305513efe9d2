/*
 * Checks how an orthographic camera turns screen pixels into world units and back, which camera
 * counts as the main one, and what the screen reports when no render module is added. The
 * conversion tests first force a screen size, then build a camera and compare its answers with
 * figures worked out by hand. The forced size lives in static state shared by the whole process,
 * so the fixture clears it after the engine has shut down.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class CameraTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        Screen::Reset();
    }
    Camera* MakeCamera(Vector3 at, float size) {
        GameObject* go = GameObject::Create("cam");
        go->transform().SetPosition(at);
        auto* c = go->AddComponent<Camera>();
        c->SetOrthographicSize(size);
        return c;
    }
};

TEST_F(CameraTest, VisibleRectangleFollowsSizePositionAndAspect) {
    struct Case {
        int w, h;
        float size;
        Vector3 at;
        Rect expected;
    };
    // The size is half the view's height, and half the width is size x w / h: 5 x 1920 / 1080 =
    // 8.888889. The last case also shifts the rectangle by the camera's position.
    const Case cases[] = {
        {1920, 1080, 5.0f, {0, 0, -10}, {-8.888889f, -5.0f, 17.777778f, 10.0f}},
        {2340, 1080, 5.0f, {0, 0, -10}, {-10.833333f, -5.0f, 21.666667f, 10.0f}},
        {1280, 720, 6.5f, {3, 1.27f, -10}, {3.0f - 11.555556f, 1.27f - 6.5f, 23.111111f, 13.0f}},
    };
    for (const Case& c : cases) {
        Screen::SetSizeOverride(c.w, c.h);
        Camera* cam = MakeCamera(c.at, c.size);
        const Rect r = cam->visibleWorldRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-4f) << c.w;
        EXPECT_NEAR(r.y, c.expected.y, 1e-4f) << c.w;
        EXPECT_NEAR(r.width, c.expected.width, 1e-4f) << c.w;
        EXPECT_NEAR(r.height, c.expected.height, 1e-4f) << c.w;
    }
}

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays) {
    Screen::SetSizeOverride(1000, 500);
    Camera* cam = MakeCamera({10.0f, -2.0f, -10.0f}, 5.0f); // 50 px per unit, view 20 x 10
    // The view's left edge is 10 - 10 = 0 and its bottom -2 - 5 = -7. The z passed in is a
    // distance from the camera, so -10 + 10 = 0.
    const Vector3 corner = cam->ScreenToWorldPoint({0.0f, 0.0f, 10.0f});
    EXPECT_FLOAT_EQ(corner.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.y, -7.0f);
    EXPECT_FLOAT_EQ(corner.z, 0.0f);
    const Vector3 center = cam->ScreenToWorldPoint({500.0f, 250.0f, 0.0f});
    EXPECT_FLOAT_EQ(center.x, 10.0f);
    EXPECT_FLOAT_EQ(center.y, -2.0f);
    // Two units right of and above the camera: 500 + 2 x 50 = 600 and 250 + 2 x 50 = 350.
    const Vector3 s = cam->WorldToScreenPoint({12.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(s.x, 600.0f);
    EXPECT_FLOAT_EQ(s.y, 350.0f);
    EXPECT_FLOAT_EQ(s.z, 10.0f);
    const Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, 12.0f, 1e-4f);
    EXPECT_NEAR(back.y, 0.0f, 1e-4f);
}

TEST_F(CameraTest, MainPrefersTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* plain = MakeCamera({}, 5.0f);
    EXPECT_EQ(Camera::main(), plain);
    Camera* tagged = MakeCamera({}, 5.0f);
    tagged->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    // A disabled camera loses its claim despite the tag, so the untagged one is chosen again.
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), plain);
}

TEST_F(CameraTest, ScreenSizeComesFromSettingsWithoutARenderer) {
    EXPECT_EQ(Screen::width(), 1280);
    EXPECT_EQ(Screen::height(), 720);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1280, 720}));
    Screen::SetSafeAreaOverride({0, 40, 1280, 640});
    EXPECT_EQ(Screen::safeArea().y, 40.0f);
}

} // namespace
