/*
 * Moves a camera by hand and checks that a row of three background pieces shifts by half of the
 * camera's travel, and that the leftmost piece is set beyond the rightmost when the camera nears
 * the end. The pieces keep their child numbers when they are recycled; leftIndex and rightIndex
 * tell which one stands at which end. A new camera position takes effect in the next frame.
 */
#include "game/world/Parallax.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

using engine::GameObject;

namespace {
class ParallaxTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<engine::Camera>();
        camera = &cam->transform();
        GameObject* row = GameObject::Create("Row");
        // The pieces stand at 0, 24 and 48, spaced by exactly backgroundSize, so a recycled piece
        // joins on without a gap.
        for (int i = 0; i < 3; ++i)
            GameObject::Create("Piece", &row->transform())->transform().SetLocalPosition({24.0f * i, 0, 0});
        parallax = row->AddComponent<Parallax>();
        parallax->backgroundSize = 24.0f;
        parallax->parallasxSpeed = 0.5f;
        // One frame runs with the camera still at the origin, so later moves count from there: 10
        // units at speed 0.5 shift the row by 5.
        engine::Application::RunFrame();
    }
    float PieceX(int i) const { return parallax->transform().GetChild(i)->position().x; }
    engine::Transform* camera = nullptr;
    Parallax* parallax = nullptr;
};
} // namespace

TEST_F(ParallaxTest, AStillCameraLeavesTheRowAlone) {
    const float x = parallax->transform().position().x;
    engine::Application::RunFrames(10);
    EXPECT_EQ(parallax->transform().position().x, x);
    EXPECT_EQ(parallax->leftIndex(), 0);
}

TEST_F(ParallaxTest, TheRowFollowsAFractionOfTheCameraAndRecyclesOnePiecePerFrame) {
    camera->SetPosition({10.0f, 0, 0});
    engine::Application::RunFrame();
    EXPECT_FLOAT_EQ(parallax->transform().position().x, 5.0f);
    EXPECT_EQ(parallax->rightIndex(), 2); // the rightmost piece (x 53) is still far enough ahead
    // Near the end of the row: the leftmost piece moves to the front, one per frame.
    camera->SetPosition({100.0f, 0, 0}); // the row is at 50, its rightmost piece at 98
    engine::Application::RunFrame();
    EXPECT_EQ(parallax->rightIndex(), 0);
    EXPECT_EQ(parallax->leftIndex(), 1);
    EXPECT_FLOAT_EQ(PieceX(0), PieceX(2) + 24.0f);
    engine::Application::RunFrame(); // the camera did not move: nothing more
    EXPECT_EQ(parallax->rightIndex(), 0);
    // 30 more units move the row by 15: its rightmost piece goes from 122 to 137, only 7 ahead of
    // the camera, so piece 1 is set to 161.
    camera->SetPosition({130.0f, 0, 0});
    engine::Application::RunFrame();
    EXPECT_EQ(parallax->rightIndex(), 1);
    EXPECT_EQ(parallax->leftIndex(), 2);
    EXPECT_FLOAT_EQ(PieceX(1), PieceX(0) + 24.0f);
}
