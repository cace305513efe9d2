/*
 * Checks that laying out only what changed gives the same screen as laying out everything. The
 * fixture builds one small screen and settles it; each Change then alters it, Layout() brings it
 * up to date, and a snapshot is compared with one taken after the whole tree has been invalidated
 * and laid out again. Further tests cover an idle frame, a transform moved directly, objects
 * without a canvas and a centred last grid row.
 */
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UITestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace engine;
using namespace ui_test;

namespace {

/// A small screen: a panel inset from the canvas with a corner badge, a half-height strip with a
/// child pinned to its right edge, a grid of four cells (one with a label) and a second box.
class UIModuleTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        _panel = RectTransform::Create("panel", &_canvasRect->transform());
        _panel->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        // The anchors span the 400 x 300 canvas, so the panel is 360 x 260 and covers x 20..380, y
        // 20..280.
        _panel->SetSizeDelta({-40.0f, -40.0f});
        _badge = RectTransform::Create("badge", &_panel->transform());
        _badge->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
        _badge->SetSizeDelta({50.0f, 20.0f});
        // Hangs from the panel's upper-right corner: (380, 280) plus (-30, -15) puts its centre at
        // (350, 265).
        _badge->SetAnchoredPosition({-30.0f, -15.0f});
        _strip = RectTransform::Create("strip", &_panel->transform());
        _strip->SetAnchors({0.0f, 0.0f}, {1.0f, 0.5f});
        // With no size delta the strip is exactly the lower half of the panel, 360 x 130. The pin
        // takes its place from the strip, so a change to the panel has to travel two levels down.
        _strip->SetSizeDelta({0.0f, 0.0f});
        _pin = RectTransform::Create("pin", &_strip->transform());
        _pin->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
        _pin->SetSizeDelta({10.0f, 10.0f});
        RectTransform* gridRect = RectTransform::Create("grid", &_panel->transform());
        gridRect->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        gridRect->SetPivot({0.0f, 1.0f});
        _grid = gridRect->gameObject().AddComponent<GridLayoutGroup>();
        _grid->SetCellSize({40.0f, 30.0f});
        _grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
        _grid->SetConstraintCount(2);
        _grid->SetResizeToContent(true);
        for (int i = 0; i < 4; ++i)
            _cells.push_back(RectTransform::Create("cell" + std::to_string(i), &gridRect->transform()));
        _label = _cells[1]->gameObject().AddComponent<Text>();
        _label->SetText("12");
        _other = RectTransform::Create("other", &_canvasRect->transform());
        _other->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        _other->SetSizeDelta({100.0f, 80.0f});
        _other->SetAnchoredPosition({60.0f, 50.0f});
        // Settles the screen, so that a test starts with no rectangle marked as changed.
        Layout();
    }

    /// Where every object of the screen stands and how big its rectangle is, by name.
    std::map<std::string, std::vector<float>> Snapshot() const {
        std::map<std::string, std::vector<float>> out;
        Collect(_canvasRect->transform(), out);
        return out;
    }
    // Walks the tree depth first without asking whether an object is active. The name is the key,
    // so two objects with the same name would overwrite each other and one could go stale unseen.
    static void Collect(Transform& t, std::map<std::string, std::vector<float>>& out) {
        const Vector3 p = t.position();
        std::vector<float>& v = out[t.gameObject().name()];
        v = {p.x, p.y};
        // An object without a RectTransform records only its two coordinates.
        if (const RectTransform* rt = t.gameObject().GetComponent<RectTransform>()) {
            v.push_back(rt->rect().width);
            v.push_back(rt->rect().height);
        }
        for (int i = 0; i < t.childCount(); ++i)
            Collect(*t.GetChild(i), out);
    }

    RectTransform* _panel = nullptr;
    RectTransform* _badge = nullptr;
    RectTransform* _strip = nullptr;
    RectTransform* _pin = nullptr;
    GridLayoutGroup* _grid = nullptr;
    // In order of creation, not of siblings: moving a cell in the grid does not reorder this list,
    // and the case that destroys a cell leaves its entry here, which must not be used afterwards.
    std::vector<RectTransform*> _cells;
    Text* _label = nullptr;
    RectTransform* _other = nullptr;
};

struct Change {
    const char* name;
    /// Whether something on the screen moves or resizes (else the layout must just stay right).
    bool moves;
    std::function<void(UIModuleTest&)> apply;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class UIModuleChangeTest : public UIModuleTest, public testing::WithParamInterface<Change> {
public:
    // The cases reach into the screen.
    RectTransform* panel() const { return _panel; }
    RectTransform* badge() const { return _badge; }
    RectTransform* strip() const { return _strip; }
    RectTransform* pin() const { return _pin; }
    GridLayoutGroup* grid() const { return _grid; }
    RectTransform* cell(int i) const { return _cells[static_cast<std::size_t>(i)]; }
    Text* label() const { return _label; }
    RectTransform* other() const { return _other; }
};

// Change is declared before the fixture that takes it as a parameter, so its functions receive the
// base class and cast down here. The cast is unchecked: it holds because apply is called only from
// the UIModuleChangeTest body, with *this.
auto& T(UIModuleTest& t) { return static_cast<UIModuleChangeTest&>(t); }
// The lambdas below are not members and cannot reach the fixture's protected Layout(); inside a
// test body the member is found first.
void Layout() { Application::GetModule<UIModule>()->UpdateLayout(); }

TEST_P(UIModuleChangeTest, LaysOutWhatChangedAsAWholeLayoutWould) {
    const Change& change = GetParam();
    const auto before = Snapshot();
    change.apply(*this);
    Layout();
    const auto after = Snapshot();
    // The whole screen laid out from scratch, as it was done every frame before.
    RectTransform::InvalidateAll();
    RectTransform::LayoutTree(_canvasRect->transform());
    // Compared exactly, without a tolerance: both ways must arrive at the same floats.
    EXPECT_EQ(after, Snapshot()) << change.name << " left a stale layout";
    if (change.moves) {
        EXPECT_NE(before, after) << change.name << " should have moved something";
    }
    EXPECT_EQ(RectTransform::dirtyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, UIModuleChangeTest,
    testing::Values(
        // No rectangle is sized from its text: a new text leaves the layout as it stands.
        Change{"text", false, [](UIModuleTest& t) { T(t).label()->SetText("12345678"); }},
        Change{"size", true,
               [](UIModuleTest& t) {
                   T(t).panel()->SetSizeDelta({-120.0f, -60.0f});
               }},
        Change{"anchor", true,
               [](UIModuleTest& t) {
                   // The strip goes from 360 to 180 wide, and the pin on its right edge has to
                   // follow from x 380 to 200.
                   T(t).strip()->SetAnchors({0.0f, 0.0f}, {0.5f, 0.5f});
               }},
        Change{"pivot in a grid", true,
               [](UIModuleTest& t) {
                   // The snapshot holds the position of the pivot, so moving the pivot to the
                   // cell's corner counts as a move even if the rectangle itself stays put.
                   T(t).cell(0)->SetPivot({0.0f, 0.0f});
               }},
        Change{"hidden", true, [](UIModuleTest& t) { T(t).cell(0)->gameObject().SetActive(false); }},
        Change{"hidden and shown again", true,
               [](UIModuleTest& t) {
                   T(t).cell(0)->gameObject().SetActive(false);
                   Layout();
                   T(t).panel()->SetSizeDelta({-10.0f, -10.0f}); // while a cell is off
                   // Shown again before any layout has seen the new panel size, so the cell's
                   // return and the resize above it are handled together.
                   T(t).cell(0)->gameObject().SetActive(true);
               }},
        Change{"parent hidden while its size changes", true,
               [](UIModuleTest& t) {
                   T(t).strip()->gameObject().SetActive(false);
                   Layout();
                   // The panel becomes 250 x 210 and is laid out while the strip is off. Once
                   // shown, the strip must come out 250 x 105 rather than keep its old 360 x 130.
                   T(t).panel()->SetSizeDelta({-150.0f, -90.0f});
                   Layout();
                   T(t).strip()->gameObject().SetActive(true);
               }},
        Change{"new parent", true,
               [](UIModuleTest& t) { T(t).pin()->transform().SetParent(&T(t).other()->transform(), false); }},
        Change{"order in a grid", true,
               [](UIModuleTest& t) { T(t).cell(0)->transform().SetAsLastSibling(); }},
        Change{"grid settings", true,
               [](UIModuleTest& t) {
                   T(t).grid()->SetCellSize({60.0f, 20.0f});
               }},
        Change{"last row centred", true,
               [](UIModuleTest& t) {
                   T(t).cell(3)->gameObject().SetActive(false);
                   // Settling here, with three cells in two columns, leaves the centring switch as
                   // the only change for the final layout to notice.
                   Layout();
                   T(t).grid()->SetCentreLastRow(true);
               }},
        Change{"new child", true,
               [](UIModuleTest& t) {
                   // The new name alone makes the two snapshots differ, wherever the child lands;
                   // it is the comparison with the full layout that checks its place.
                   RectTransform* rt = RectTransform::Create("late", &T(t).grid()->transform());
                   rt->SetSizeDelta({5.0f, 5.0f});
               }},
        Change{"destroyed child", true,
               [](UIModuleTest& t) { GameObject::DestroyImmediate(&T(t).cell(2)->gameObject()); }},
        Change{"screen size", true, [](UIModuleTest&) { Screen::SetSizeOverride(2520, 1080); }},
        Change{"moved directly", false,
               [](UIModuleTest& t) {
                   // The layout returns the badge to its place before the second snapshot, so no
                   // move is expected.
                   T(t).badge()->transform().SetLocalPosition({1.0f, 2.0f, 0.0f});
               }}),
    [](const testing::TestParamInfo<Change>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique, so a new case must not differ from another just by a space and an underscore.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST_F(UIModuleTest, AFrameWithNothingChangedLaysNothingOut) {
    EXPECT_EQ(RectTransform::dirtyCount(), 0);
    // Change counters are compared rather than positions, across both a direct layout and a whole
    // frame.
    const std::uint32_t badge = _badge->transform().changeCount();
    const std::uint32_t cell = _cells[3]->transform().changeCount();
    Layout();
    Application::RunFrame();
    EXPECT_EQ(_badge->transform().changeCount(), badge);
    EXPECT_EQ(_cells[3]->transform().changeCount(), cell);
    // One change marks one rectangle, and the layout after it leaves none marked.
    _strip->SetSizeDelta({-4.0f, 0.0f});
    // The strip is counted but its child, the pin, is not, though the pin moves with the strip's
    // right edge.
    EXPECT_EQ(RectTransform::dirtyCount(), 1);
    Layout();
    EXPECT_EQ(RectTransform::dirtyCount(), 0);
}

TEST_F(UIModuleTest, ADirectMoveIsUndoneByTheNextLayout) {
    const Vector3 placed = _badge->transform().localPosition();
    // No rectangle property is touched here, yet the next layout puts the badge back; a move that
    // should last goes through SetAnchoredPosition().
    _badge->transform().SetLocalPosition({1.0f, 2.0f, 0.0f});
    Layout();
    EXPECT_EQ(_badge->transform().localPosition().x, placed.x);
    EXPECT_EQ(_badge->transform().localPosition().y, placed.y);
}

TEST_F(UIModuleTest, ObjectsOutsideAnyCanvasAreNotLaidOut) {
    // With no parent there is no canvas above these two, so Layout() must leave the child at (7,
    // 8).
    RectTransform* loose = RectTransform::Create("loose");
    RectTransform* child = RectTransform::Create("child", &loose->transform());
    child->transform().SetLocalPosition({7.0f, 8.0f, 0.0f});
    Layout();
    EXPECT_EQ(child->transform().localPosition().x, 7.0f);
    EXPECT_EQ(child->transform().localPosition().y, 8.0f);
}

} // namespace

TEST_F(UIModuleTest, AShortLastRowSitsInTheMiddleOfTheColumnsWhenAsked) {
    // Four columns of 40-wide cells 10 apart: a column every 50 units, its centre at 20 + 50 n.
    _grid->SetConstraintCount(4);
    _grid->SetSpacing({10.0f, 5.0f});
    for (int i = 4; i < 8; ++i)
        _cells.push_back(RectTransform::Create("cell" + std::to_string(i), &_grid->transform()));
    struct Case {
        int count;
        bool centre;
        std::vector<float> lastRow; ///< the last row's centres, left to right
    };
    // A centred row of n cells moves right by (4 - n) x 25: for three cells the first centre is 20
    // + 25 = 45, then 95 and 145.
    const std::vector<Case> cases = {
        {8, true, {20.0f, 70.0f, 120.0f, 170.0f}}, // a full last row stays
        {7, true, {45.0f, 95.0f, 145.0f}},         {6, true, {70.0f, 120.0f}}, {5, true, {95.0f}},
        {3, true, {45.0f, 95.0f, 145.0f}}, // a single short row too
        {7, false, {20.0f, 70.0f, 120.0f}},
    };
    for (const Case& c : cases) {
        _grid->SetCentreLastRow(c.centre);
        // The first cells are on and the rest off, so a cell's index is also its place in the
        // grid.
        for (int i = 0; i < 8; ++i)
            _cells[static_cast<std::size_t>(i)]->gameObject().SetActive(i < c.count);
        Layout();
        // Integer division finds the last row's first cell: 7 cells give 6 / 4 * 4 = 4. Taking one
        // off first keeps 8 cells at 4 too; otherwise the result would be 8 and the row empty.
        const int first = (c.count - 1) / 4 * 4;
        std::vector<float> lastRow;
        for (int i = first; i < c.count; ++i)
            lastRow.push_back(_cells[static_cast<std::size_t>(i)]->anchoredPosition().x);
        EXPECT_EQ(lastRow, c.lastRow) << c.count << (c.centre ? " centred" : " from the left");
        // With a single row there is no cell at first - 4, and the negative index would wrap to a
        // huge size_t.
        if (c.count > 4) {
            EXPECT_EQ(_cells[static_cast<std::size_t>(3)]->anchoredPosition().x, 170.0f)
                << "full rows keep their places";
            // Rows step down by the cell height of 30 plus 5 of spacing, and y grows upwards,
            // hence minus 35.
            EXPECT_EQ(_cells[static_cast<std::size_t>(first)]->anchoredPosition().y,
                      _cells[static_cast<std::size_t>(first - 4)]->anchoredPosition().y - 35.0f);
        }
    }
}
