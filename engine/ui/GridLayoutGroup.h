#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

/// Lays its active children (those with a RectTransform) out in a grid from the upper left,
/// row by row: each child is anchored to the group's upper-left corner and sized to cellSize.
/// With centreLastRow a last row that is not full sits in the middle of the columns instead of
/// at their left.
/// The interface module applies it before drawing and hit-testing whenever its settings, its
/// rectangle or its children changed.
class GridLayoutGroup : public Component {
public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };
    struct Padding {
        float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;
    };

    Vector2 cellSize() const { return _cellSize; }
    void SetCellSize(Vector2 size) {
        _cellSize = size;
        Changed();
    }
    Vector2 spacing() const { return _spacing; }
    void SetSpacing(Vector2 spacing) {
        _spacing = spacing;
        Changed();
    }
    const Padding& padding() const { return _padding; }
    void SetPadding(Padding p) {
        _padding = p;
        Changed();
    }
    /// Flexible fits as many columns as the width allows.
    Constraint constraint() const { return _constraint; }
    void SetConstraint(Constraint c) {
        _constraint = c;
        Changed();
    }
    int constraintCount() const { return _constraintCount; }
    void SetConstraintCount(int count) {
        _constraintCount = count < 1 ? 1 : count;
        Changed();
    }
    /// Also size the group's own rectangle to hold every cell (a growing list in a scroll view).
    bool resizeToContent() const { return _resize; }
    void SetResizeToContent(bool value) {
        _resize = value;
        Changed();
    }

    /// Centre a last row that has fewer children than columns (rows are filled first).
    bool centreLastRow() const { return _centreLastRow; }
    void SetCentreLastRow(bool value) {
        _centreLastRow = value;
        Changed();
    }

    /// Columns and rows for the current children.
    int columnCount() const;
    int rowCount() const;
    /// The size every cell with padding and spacing needs.
    Vector2 PreferredSize() const;
    /// Places the children now.
    void SetLayout();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformChildrenChanged() override;

private:
    /// Marks the group's rectangle for layout.
    void Changed();
    int ActiveChildCount() const;

    Vector2 _cellSize{100.0f, 100.0f};
    Vector2 _spacing{};
    Padding _padding;
    Constraint _constraint = Constraint::Flexible;
    int _constraintCount = 2;
    bool _resize = false;
    bool _centreLastRow = false;
};

} // namespace engine
