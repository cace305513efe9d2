#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Rect.h"

#include <array>
#include <string>

namespace engine {

class GridLayoutGroup;
class Transform;

/// The layout rectangle of an interface object, relative to its parent's rectangle. The anchors
/// (0..1 fractions of the parent's rectangle) give a box; the rectangle is that box grown by
/// sizeDelta, and its pivot sits anchoredPosition away from the point of the box at the pivot's
/// fractions. Units are canvas units (screen pixels divided by the canvas scale factor).
///
/// The object's Transform follows: its local position becomes the pivot's place in the parent's
/// rectangle (relative to the parent's pivot), so rotation and scale of the Transform turn and
/// scale the rectangle about its pivot. Move interface objects with anchoredPosition; a Transform
/// position set directly is overwritten at the next layout. Main thread only.
///
/// Layout is done only where something changed: a changed value, a new parent, a child that comes,
/// goes or moves among its siblings, an object switched on or off, a canvas of another size each
/// mark their rectangle, and the next layout places the marked rectangles, everything below them
/// and, when their parent is a grid, their siblings.
class RectTransform final : public Component {
public:
    RectTransform();
    ~RectTransform() override;

    /// Makes an interface object (a game object with a RectTransform) under a parent.
    static RectTransform* Create(std::string name, Transform* parent = nullptr);

    Vector2 anchorMin() const { return _anchorMin; }
    Vector2 anchorMax() const { return _anchorMax; }
    Vector2 pivot() const { return _pivot; }
    Vector2 anchoredPosition() const { return _anchoredPosition; }
    Vector2 sizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    /// Both anchors at once.
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);

    /// The lower-left corner relative to the anchor box's lower-left corner, and the upper-right
    /// relative to its upper-right; setting them keeps the other.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    /// The rectangle in the object's own coordinates (the pivot is the origin).
    Rect rect() const;
    /// The rectangle's corners in screen pixels, counter-clockwise from the lower left.
    std::array<Vector3, 4> GetWorldCorners() const;
    /// The screen box around the corners.
    Rect screenRect() const;
    /// Whether a screen point lies in the rectangle (turned and scaled with the object).
    bool ContainsScreenPoint(Vector2 screen) const;
    /// The parent's RectTransform, or nullptr.
    RectTransform* parentRect() const;

    /// Places the Transform from the layout (the interface module does it for what changed).
    void ApplyLayout();
    /// Has this rectangle, everything below it and its parent's grid laid out at the next
    /// LayoutChanged.
    void MarkLayoutDirty();
    /// Lays out every marked rectangle (see MarkLayoutDirty), and puts back the Transform of
    /// every rectangle whose position was set directly since it was last placed. The interface
    /// module calls it before hit-testing and drawing; a frame with nothing changed costs one
    /// look at each rectangle's change counter.
    static void LayoutChanged();
    /// Lays out this rectangle and everything below it now (grids first, then the rectangles).
    static void LayoutTree(Transform& root);
    /// Rectangles marked and not yet laid out.
    static int dirtyCount();
    /// The grid on this object, if any (kept from when it was added).
    GridLayoutGroup* grid() const { return _grid.get(); }

    /// The canvas drives the root rectangle's size (screen size over scale factor).
    void SetDrivenSize(Vector2 size);
    bool isDriven() const { return _driven; }

    /// Any layout value changed somewhere: cached rectangles are recomputed.
    static void InvalidateAll();
    /// A canvas came, went, was switched on or off or changed how it draws (Canvas calls it).
    static void CanvasesChanged();
    /// Whether the interface lays the object out at all: it is (or is below) a canvas drawn as a
    /// layer of its own. Kept until a canvas or a parent changes.
    bool underDrawnCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

private:
    friend class GridLayoutGroup;
    /// Whether the Transform stands elsewhere than the layout puts it, and where that is.
    bool Misplaced(Vector3& local) const;
    void LeaveActive();

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition{};
    Vector2 _sizeDelta{100.0f, 100.0f};
    bool _driven = false;
    Vector2 _drivenSize{};
    mutable Rect _cachedRect;
    mutable std::uint64_t _cacheVersion = 0;
    Ref<GridLayoutGroup> _grid;
    /// The parent's rectangle as last looked up, for that parent and while no rectangle came or went.
    mutable const Transform* _parentSeen = nullptr;
    mutable RectTransform* _parentRect = nullptr;
    mutable std::uint64_t _parentEpoch = 0;
    mutable bool _underCanvas = false;
    mutable std::uint64_t _underCanvasEpoch = 0;
    mutable std::uint64_t _underParentChanges = 0;
    bool _layoutDirty = false;
    /// The Transform's change count when layout last placed it.
    std::uint32_t _placedChange = 0;
    /// Where it is in the list of the rectangles switched on.
    std::size_t _activeIndex = static_cast<std::size_t>(-1);
};

} // namespace engine
