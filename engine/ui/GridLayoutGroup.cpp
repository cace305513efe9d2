/*
 * Arranges child rectangles in rows of equal cells, and can first resize its own rectangle to hold
 * them. Changes to settings or children only mark the rectangle dirty; SetLayout does the placing
 * later. Counting and placing skip the same children, those inactive or without a RectTransform,
 * so the computed rows match the cells filled.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

void GridLayoutGroup::Awake() {
    if (RectTransform* rt = GetComponent<RectTransform>())
        rt->_grid = this;
}

void GridLayoutGroup::OnEnable() { Changed(); }
void GridLayoutGroup::OnDisable() { Changed(); }
void GridLayoutGroup::OnTransformChildrenChanged() { Changed(); }

void GridLayoutGroup::OnDestroy() {
    // Clears the link only if it still points here, so another group registered on the same
    // rectangle keeps its own.
    if (RectTransform* rt = GetComponent<RectTransform>(); rt != nullptr && rt->_grid.get() == this)
        rt->_grid.reset();
}

void GridLayoutGroup::Changed() {
    if (RectTransform* rt = GetComponent<RectTransform>())
        rt->MarkLayoutDirty();
}

int GridLayoutGroup::ActiveChildCount() const {
    int n = 0;
    const Transform& t = transform();
    for (int i = 0; i < t.childCount(); ++i) {
        const GameObject& child = t.GetChild(i)->gameObject();
        if (child.activeSelf() && child.GetComponent<RectTransform>() != nullptr)
            ++n;
    }
    return n;
}

int GridLayoutGroup::columnCount() const {
    const int n = std::max(1, ActiveChildCount());
    switch (_constraint) {
    case Constraint::FixedColumnCount:
        return _constraintCount;
    case Constraint::FixedRowCount:
        // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
        return std::max(1, (n + _constraintCount - 1) / _constraintCount);
    case Constraint::Flexible:
        break;
    }
    const RectTransform* rt = GetComponent<RectTransform>();
    const float width = rt != nullptr ? rt->rect().width : 0.0f;
    // N columns have only N - 1 gaps, so one gap is added to make each column cost a full step. A
    // width of 320 with cells of 100 and gaps of 10 gives 330 / 110 = 3; the small term below
    // keeps rounding error from losing a column.
    const float usable = width - _padding.left - _padding.right + _spacing.x;
    const float step = _cellSize.x + _spacing.x;
    const int fit = step > 0.0f ? static_cast<int>(std::floor(usable / step + 0.001f)) : 1;
    return std::clamp(fit, 1, n);
}

int GridLayoutGroup::rowCount() const {
    const int n = ActiveChildCount();
    const int cols = columnCount();
    return n == 0 ? 0 : (n + cols - 1) / cols;
}

Vector2 GridLayoutGroup::PreferredSize() const {
    const int cols = ActiveChildCount() == 0 ? 0 : columnCount();
    const int rows = rowCount();
    const auto span = [](int count, float cell, float gap) {
        return count > 0 ? static_cast<float>(count) * cell + static_cast<float>(count - 1) * gap : 0.0f;
    };
    return {_padding.left + _padding.right + span(cols, _cellSize.x, _spacing.x),
            _padding.top + _padding.bottom + span(rows, _cellSize.y, _spacing.y)};
}

void GridLayoutGroup::SetLayout() {
    RectTransform* self = GetComponent<RectTransform>();
    if (self == nullptr)
        return;
    // Done before the columns are counted, because the flexible count reads the rectangle's width.
    // The share that stretched anchors take from the parent is subtracted: wanting 320 in a parent
    // 400 wide with anchors 0 to 1 gives a delta of -80.
    if (_resize) {
        const Vector2 want = PreferredSize();
        const RectTransform* parent = self->parentRect();
        const Vector2 parentSize = parent != nullptr ? parent->rect().size() : Vector2{};
        const Vector2 a = self->anchorMax() - self->anchorMin();
        self->SetSizeDelta({want.x - a.x * parentSize.x, want.y - a.y * parentSize.y});
    }
    const int cols = columnCount();
    const Transform& t = transform();
    // Where the last row starts, and how far its children move right to sit in the middle.
    const int count = ActiveChildCount();
    // With 8 children in 3 columns the last row starts at 6 and its 2 children shift by half a
    // step, 55 for a step of 110. A full last row gets a shift of 0.
    const int lastRowStart = count - (count % cols == 0 ? cols : count % cols);
    const float lastRowShift =
        _centreLastRow && _constraint != Constraint::FixedRowCount
            ? 0.5f * static_cast<float>(cols - (count - lastRowStart)) * (_cellSize.x + _spacing.x)
            : 0.0f;
    int index = 0;
    for (int i = 0; i < t.childCount(); ++i) {
        GameObject& child = t.GetChild(i)->gameObject();
        RectTransform* rt = child.GetComponent<RectTransform>();
        if (!child.activeSelf() || rt == nullptr)
            continue;
        const int col = index % cols;
        const int row = index / cols;
        const float shift = index >= lastRowStart ? lastRowShift : 0.0f;
        ++index;
        rt->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
        rt->SetSizeDelta(_cellSize);
        const Vector2 p = rt->pivot();
        // Y is negative because the anchor is the top edge and y points up. Index 4 of 3 columns
        // is column 1, row 1; with cells of 100, gaps of 10, no padding or shift and a centred
        // pivot it lands at (160, -160).
        rt->SetAnchoredPosition(
            {_padding.left + shift + static_cast<float>(col) * (_cellSize.x + _spacing.x) + _cellSize.x * p.x,
             -(_padding.top + static_cast<float>(row) * (_cellSize.y + _spacing.y) +
               _cellSize.y * (1.0f - p.y))});
    }
}

} // namespace engine
