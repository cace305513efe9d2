/*
 * Checks the camera's horizontal marks at two screen shapes, then its following of the hero and
 * its zoom, which named actions sent through the game controller switch out and back.
 */
#include "engine/render/Camera.h"
#include "tests/game/run/RunSceneTest.h"

namespace {
class CameraControllerTest : public RunSceneTest {};
class NarrowScreenTest : public RunSceneTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that the scene is set up at 4:3.
        screenWidth = 1024;
        screenHeight = 768;
        RunSceneTest::SetUp();
    }
};

void ExpectMarks(CameraController& c, float aspect) {
    // Half the view's width at orthographic size 5: 1280 x 720 gives about 8.89, so the spawn
    // trigger is at -10.89, the follow offset 3.89 and the start mark -3.89.
    const float halfWidth = aspect * 5.0f;
    EXPECT_NEAR(c.GetSpawnTriggerPointPosition().x, -halfWidth - 2.0f, 1e-3f);
    EXPECT_NEAR(c.followOffset(), halfWidth - 5.0f, 1e-3f);
    EXPECT_TRUE(c.CheckStartFollowingPosition({-halfWidth + 5.0f, 0, 0}));   // on the mark: not yet
    EXPECT_FALSE(c.CheckStartFollowingPosition({-halfWidth + 5.01f, 0, 0})); // past it
}
} // namespace

TEST_F(CameraControllerTest, MarksComeFromTheVisibleWidth) { ExpectMarks(*camera, 1280.0f / 720.0f); }

TEST_F(NarrowScreenTest, MarksComeFromTheVisibleWidth) { ExpectMarks(*camera, 1024.0f / 768.0f); }

TEST_F(CameraControllerTest, FollowsTheHeroOnlyHorizontallyAndZoomsByHeight) {
    StartRun();
    const float y = camera->transform().position().y;
    Seconds(1.0f);
    const float goal = hero->transform().position().x + camera->followOffset();
    EXPECT_NEAR(camera->transform().position().x, goal, 0.5f);
    EXPECT_FLOAT_EQ(camera->transform().position().y, y);
    gc->ResolveAction("CameraPostpone");
    Seconds(1.1f);
    // The centre rises 1.27 while the half height grows 1.5, so the view's bottom edge drops only
    // 0.23.
    EXPECT_NEAR(camera->transform().position().y, y + 1.27f, 1e-3f);
    EXPECT_NEAR(camera->MainCamera->orthographicSize(), 6.5f, 1e-3f);
    gc->ResolveAction("CameraBringCloser");
    Seconds(1.1f);
    EXPECT_NEAR(camera->transform().position().y, y, 1e-3f);
    EXPECT_NEAR(camera->MainCamera->orthographicSize(), 5.0f, 1e-3f);
    gc->ResolveAction("SomethingElse"); // nothing
}
