#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/run/RunControls.h"
#include "tests/game/run/RunSceneTest.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

/// The run scene played by the autopilot, far enough for the backdrop rows to wrap several times.
class BackdropTest : public RunSceneTest {
protected:
    void SetUp() override {
        RunControls::autoplay = true;
        RunControls::autoplayContinues = true;
        RunSceneTest::SetUp();
    }
    void TearDown() override {
        RunControls::autoplay = false;
        RunControls::autoplayContinues = false;
        RunSceneTest::TearDown();
    }

    /// True when the row's pieces, side by side, cover the horizontal span [from, to].
    static bool Covers(const engine::GameObject& row, float from, float to) {
        float reached = from;
        // The pieces are few; sweep them in order of their left edges.
        std::vector<std::pair<float, float>> spans;
        for (engine::SpriteRenderer* r : row.GetComponentsInChildren<engine::SpriteRenderer>())
            spans.emplace_back(r->bounds().min().x, r->bounds().max().x);
        std::sort(spans.begin(), spans.end());
        for (const auto& [left, right] : spans)
            if (left <= reached + 0.01f && right > reached)
                reached = right;
        return reached >= to;
    }
};

} // namespace

TEST_F(BackdropTest, TheCityAndTheStreetCoverTheViewAllAlongTheRun) {
    StartRun();
    const engine::GameObject* rows[] = {engine::GameObject::Find("CityFarRow"),
                                        engine::GameObject::Find("StreetNearRow")};
    ASSERT_NE(rows[0], nullptr);
    ASSERT_NE(rows[1], nullptr);
    const float startX = engine::Camera::main()->transform().position().x;
    for (int frame = 0; frame < 2400; ++frame) {
        engine::Application::RunFrame();
        const engine::Rect view = engine::Camera::main()->visibleWorldRect();
        for (const engine::GameObject* row : rows)
            ASSERT_TRUE(Covers(*row, view.xMin(), view.xMax()))
                << row->name() << " leaves a hole at frame " << frame << ", view " << view.xMin() << " to "
                << view.xMax();
    }
    // Several times the rows' length: every piece has been moved to the front more than once.
    EXPECT_GT(engine::Camera::main()->transform().position().x - startX, 200.0f);
}
