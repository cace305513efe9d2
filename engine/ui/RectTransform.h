#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Rect.h"

#include <array>
#include <string>

namespace engine {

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
class RectTransform final : public Component {
public:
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

    /// Places the Transform from the layout (the interface module does it each frame).
    void ApplyLayout();

    /// The canvas drives the root rectangle's size (screen size over scale factor).
    void SetDrivenSize(Vector2 size);
    bool isDriven() const { return _driven; }

    /// Any layout value changed somewhere: cached rectangles are recomputed.
    static void InvalidateAll();

private:
    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition{};
    Vector2 _sizeDelta{100.0f, 100.0f};
    bool _driven = false;
    Vector2 _drivenSize{};
    mutable Rect _cachedRect;
    mutable std::uint64_t _cacheVersion = 0;
};

} // namespace engine
