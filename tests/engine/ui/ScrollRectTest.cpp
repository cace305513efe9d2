#include "engine/ui/ScrollRect.h"

#include "engine/ui/GridLayoutGroup.h"
#include "tests/engine/ui/UITestSupport.h"

#include <cmath>

using namespace engine;
using namespace ui_test;

namespace {

class ScrollRectTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        // A 200 x 100 viewport at the screen centre (pixels 100..300 x 100..200) with content
        // 1000 wide, its left edge on the viewport's.
        Image* view = Box(_canvasRect->transform(), {0, 0}, {200, 100});
        _scroll = view->gameObject().AddComponent<ScrollRect>();
        _scroll->SetVertical(false);
        _content = RectTransform::Create("content", &view->transform());
        _content->SetAnchors({0, 0.5f}, {0, 0.5f});
        _content->SetPivot({0, 0.5f});
        _content->SetSizeDelta({1000, 100});
        _scroll->SetContent(_content);
        Layout();
    }
    /// Drags from x0 to x1 in `steps` frames and lets go.
    void Fling(float x0, float x1, int steps) {
        Press({x0, 150});
        Application::RunFrame();
        for (int i = 1; i <= steps; ++i) {
            Input::InjectMouseMove({x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(steps), 150});
            Application::RunFrame();
        }
        Release({x1, 150});
        Application::RunFrame();
    }
    ScrollRect* _scroll = nullptr;
    RectTransform* _content = nullptr;
};

TEST_F(ScrollRectTest, DragMovesContentAndInertiaCarriesItOn) {
    Fling(280, 130, 5); // 150 units left over 5 frames: about 1800 units per second
    const float afterRelease = _content->anchoredPosition().x;
    EXPECT_LT(afterRelease, -110.0f); // less the drag threshold, which starts the drag
    const float v0 = _scroll->velocity().x;
    EXPECT_LT(v0, -600.0f);
    Application::RunFrames(60); // one second
    const float v1 = _scroll->velocity().x;
    EXPECT_NEAR(v1 / v0, 0.135f, 0.02f); // the deceleration rate is the share left after a second
    EXPECT_LT(_content->anchoredPosition().x, afterRelease - 200.0f);
    EXPECT_EQ(_content->anchoredPosition().y, 0.0f) << "vertical is off";
}

TEST_F(ScrollRectTest, WithoutInertiaContentStopsWhereItIsLetGo) {
    _scroll->SetInertia(false);
    Fling(280, 130, 5);
    const float x = _content->anchoredPosition().x;
    Application::RunFrames(10);
    EXPECT_FLOAT_EQ(_content->anchoredPosition().x, x);
    EXPECT_EQ(_scroll->velocity().x, 0.0f);
}

TEST_F(ScrollRectTest, ElasticEdgeResistsAndSpringsBack) {
    Press({150, 150});
    Application::RunFrame();
    Input::InjectMouseMove({160, 150}); // the drag begins here
    Application::RunFrame();
    Input::InjectMouseMove({260, 150}); // pulls the content's left edge 100 past the viewport's
    Application::RunFrame();
    const float pulled = _content->anchoredPosition().x;
    EXPECT_GT(pulled, 10.0f);
    EXPECT_LT(pulled, 90.0f) << "over-stretching is damped";
    Release({260, 150});
    Application::RunFrames(60);
    EXPECT_NEAR(_content->anchoredPosition().x, 0.0f, 0.5f);

    _scroll->SetMovementType(ScrollRect::MovementType::Clamped);
    Fling(150, 250, 2);
    EXPECT_NEAR(_content->anchoredPosition().x, 0.0f, 1e-3f);
}

TEST_F(ScrollRectTest, GridLaysOutCellsRowByRow) {
    RectTransform* list = RectTransform::Create("grid", &_canvasRect->transform());
    list->SetSizeDelta({400, 300});
    auto* grid = list->gameObject().AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 5});
    grid->SetPadding({20, 0, 8, 0});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(2);
    std::vector<RectTransform*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(RectTransform::Create("cell", &list->transform()));
    cells[1]->gameObject().SetActive(false); // inactive children take no cell
    Layout();
    // The grid's upper-left corner is pixel (0, 300).
    const Rect third = cells[3]->screenRect(); // 3rd active child: row 1, column 0
    EXPECT_NEAR(third.x, 20.0f, 1e-3f);
    EXPECT_NEAR(third.yMax(), 300.0f - 8.0f - 55.0f, 1e-3f);
    const Rect second = cells[2]->screenRect(); // row 0, column 1
    EXPECT_NEAR(second.x, 130.0f, 1e-3f);
    EXPECT_NEAR(second.width, 100.0f, 1e-3f);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->PreferredSize(), (Vector2{230, 113}));

    grid->SetConstraint(GridLayoutGroup::Constraint::Flexible); // 400 wide: 3 columns fit
    EXPECT_EQ(grid->columnCount(), 3);
    grid->SetResizeToContent(true);
    Layout();
    EXPECT_NEAR(list->rect().height, 113.0f, 1e-3f);
}

} // namespace
