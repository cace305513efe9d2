/*
 * Works out interface rectangles from anchors, pivot and size, and keeps each Transform's local
 * position in step. A layout setter stores its value, outdates the cached rectangles, places its
 * own Transform at once and marks itself; LayoutChanged later lays out what was marked with
 * everything below it, then puts back Transforms that were moved directly. The lists and counters
 * are shared without locks, and a cached answer holds only while its counters stand still.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

// Starts above the 0 in _cacheVersion, so a new rectangle computes its rect before trusting the
// cache.
std::uint64_t g_version = 1;
/// Counts rectangles made and destroyed: a parent's rectangle kept by a child is checked by it.
std::uint64_t g_rectEpoch = 1;

/// The rectangles switched on (in an active object): the only ones a layout may have to put back.
std::vector<RectTransform*>& Active() {
    static std::vector<RectTransform*> active;
    return active;
}

// Must equal the initial _activeIndex, or a new rectangle would seem to be listed already.
constexpr std::size_t kNotActive = static_cast<std::size_t>(-1);

std::vector<RectTransform*>& Dirty() {
    static std::vector<RectTransform*> dirty = [] {
        std::vector<RectTransform*> v;
        v.reserve(256);
        return v;
    }();
    return dirty;
}

std::uint64_t g_canvasEpoch = 1;

// Starts at the object itself; a canvas that is disabled or not a root is passed over and the
// search goes on upwards.
bool UnderRootCanvas(const Transform& t) {
    for (const Transform* p = &t; p != nullptr; p = p->parent())
        if (const Canvas* c = p->gameObject().GetComponent<Canvas>();
            c != nullptr && c->isActiveAndEnabled() && c->isRootCanvas())
            return true;
    return false;
}

/// Layout passes in one call before it is taken for a loop (grids that keep changing each other).
constexpr int kMaxLayoutPasses = 100000;

} // namespace

// Children may have cached that there is no parent rectangle here; the new epoch makes them look
// again.
RectTransform::RectTransform() { ++g_rectEpoch; }

// Leaves both shared lists: they hold plain pointers, which LayoutChanged would otherwise follow
// after the object is gone.
RectTransform::~RectTransform() {
    ++g_rectEpoch;
    LeaveActive();
    if (_layoutDirty) {
        auto& dirty = Dirty();
        dirty.erase(std::remove(dirty.begin(), dirty.end(), this), dirty.end());
    }
    InvalidateAll(); // rectangles below it measured against it
}

void RectTransform::Awake() {
    if (!_grid)
        _grid = GetComponent<GridLayoutGroup>();
    InvalidateAll();
}

void RectTransform::OnEnable() {
    if (_activeIndex == kNotActive) {
        _activeIndex = Active().size();
        Active().push_back(this);
    }
    MarkLayoutDirty();
}

// Moves the last entry into the freed slot, so the list keeps no order. Clearing _activeIndex must
// come last: when this is itself the last entry, updating the moved entry's index writes to this
// one.
void RectTransform::LeaveActive() {
    if (_activeIndex == kNotActive)
        return;
    auto& active = Active();
    active[_activeIndex] = active.back();
    active[_activeIndex]->_activeIndex = _activeIndex;
    active.pop_back();
    _activeIndex = kNotActive;
}

void RectTransform::OnDisable() {
    LeaveActive();
    // A grid places only its active children: the rest move up.
    if (RectTransform* parent = parentRect(); parent != nullptr && parent->grid() != nullptr)
        parent->MarkLayoutDirty();
}

void RectTransform::OnTransformParentChanged() {
    _parentEpoch = 0;
    InvalidateAll();
    MarkLayoutDirty();
}

void RectTransform::MarkLayoutDirty() {
    if (_layoutDirty)
        return;
    // The flag keeps duplicates out of the list. Whoever takes an entry out must clear it, or
    // later marks are ignored.
    _layoutDirty = true;
    Dirty().push_back(this);
}

int RectTransform::dirtyCount() { return static_cast<int>(Dirty().size()); }

// An inactive object ends the walk for its whole subtree; OnEnable marks the rectangles when they
// are switched on.
void RectTransform::LayoutTree(Transform& root) {
    GameObject& go = root.gameObject();
    if (!go.activeInHierarchy())
        return;
    if (RectTransform* rt = go.GetComponent<RectTransform>()) {
        if (GridLayoutGroup* grid = rt->grid(); grid != nullptr && grid->enabled())
            grid->SetLayout();
        rt->ApplyLayout();
    }
    for (int i = 0; i < root.childCount(); ++i)
        LayoutTree(*root.GetChild(i));
}

void RectTransform::LayoutChanged() {
    auto& dirty = Dirty();
    int passes = 0;
    while (!dirty.empty()) {
        RectTransform* rt = dirty.back();
        dirty.pop_back();
        // Cleared before the work, so a change made during layout can queue this rectangle again.
        rt->_layoutDirty = false;
        if (++passes > kMaxLayoutPasses) {
            Log::Error("RectTransform: the layout keeps changing itself (grids resizing each other?); "
                       "left as it stands this frame");
            // With a flag left set, MarkLayoutDirty would return early and that rectangle would
            // not be queued again.
            for (RectTransform* left : dirty)
                left->_layoutDirty = false;
            dirty.clear();
            break;
        }
        Transform& t = rt->transform();
        if (!rt->underDrawnCanvas())
            continue; // laid out when it comes under a drawn canvas (a new parent marks it)
        // Its siblings first when they stand in a grid: its size, pivot or coming and going
        // move them (and it).
        if (RectTransform* parent = rt->parentRect(); parent != nullptr && parent->grid() != nullptr &&
                                                      parent->grid()->enabled() &&
                                                      parent->gameObject().activeInHierarchy())
            parent->grid()->SetLayout();
        LayoutTree(t);
    }
    // What was moved directly goes back to where the layout puts it (an ancestor's move counts
    // as a change too: those find themselves where they belong).
    for (RectTransform* rt : Active()) {
        Transform& t = rt->transform();
        if (t.changeCount() == rt->_placedChange)
            continue;
        Vector3 local;
        if (rt->Misplaced(local) && rt->underDrawnCanvas())
            t.SetLocalPosition(local);
        // Read again after the write above, so the layout's own move is not taken for an outside
        // one.
        rt->_placedChange = t.changeCount();
    }
}

RectTransform* RectTransform::Create(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    return go->AddComponent<RectTransform>();
}

void RectTransform::InvalidateAll() { ++g_version; }

void RectTransform::CanvasesChanged() { ++g_canvasEpoch; }

bool RectTransform::underDrawnCanvas() const {
    if (_underCanvasEpoch != g_canvasEpoch || _underParentChanges != Transform::parentChanges()) {
        _underCanvasEpoch = g_canvasEpoch;
        _underParentChanges = Transform::parentChanges();
        _underCanvas = UnderRootCanvas(transform());
    }
    return _underCanvas;
}

// The value setters share this order: an equal value returns early; otherwise the caches are
// outdated, ApplyLayout moves this Transform now, and the mark brings the subtree and a parent's
// grid along at the next LayoutChanged.
void RectTransform::SetAnchorMin(Vector2 v) {
    if (v == _anchorMin)
        return;
    _anchorMin = v;
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    if (v == _anchorMax)
        return;
    _anchorMax = v;
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (min == _anchorMin && max == _anchorMax)
        return;
    _anchorMin = min;
    _anchorMax = max;
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}
void RectTransform::SetPivot(Vector2 v) {
    if (v == _pivot)
        return;
    _pivot = v;
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    if (v == _anchoredPosition)
        return;
    _anchoredPosition = v;
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == _sizeDelta)
        return;
    _sizeDelta = v;
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}

Vector2 RectTransform::offsetMin() const {
    return {_anchoredPosition.x - _sizeDelta.x * _pivot.x, _anchoredPosition.y - _sizeDelta.y * _pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {_anchoredPosition.x + _sizeDelta.x * (1.0f - _pivot.x),
            _anchoredPosition.y + _sizeDelta.y * (1.0f - _pivot.y)};
}

// Reads the opposite corner before changing anything. On one axis with pivot 0.5, position 0 and
// size 100 the offsets are -50 and 50; setting the lower to -30 gives size 80 and position -30 +
// 40 = 10, so the upper stays at 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 max = offsetMax();
    _sizeDelta = max - v;
    _anchoredPosition = {v.x + _sizeDelta.x * _pivot.x, v.y + _sizeDelta.y * _pivot.y};
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 min = offsetMin();
    _sizeDelta = v - min;
    _anchoredPosition = {min.x + _sizeDelta.x * _pivot.x, min.y + _sizeDelta.y * _pivot.y};
    InvalidateAll();
    ApplyLayout();
    MarkLayoutDirty();
}

// Looks only at the direct parent, so a plain object between two rectangles gives nullptr. That
// nullptr is cached as well.
RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    if (p != _parentSeen || _parentEpoch != g_rectEpoch) {
        _parentSeen = p;
        _parentEpoch = g_rectEpoch;
        _parentRect = p != nullptr ? p->gameObject().GetComponent<RectTransform>() : nullptr;
    }
    return _parentRect;
}

// Asks the parents in turn; without a parent rectangle the size is sizeDelta alone. With anchors 0
// and 1, a parent 200 wide, sizeDelta -20 and pivot 0.5, the width is 180 and x is -90.
Rect RectTransform::rect() const {
    if (_cacheVersion == g_version)
        return _cachedRect;
    Vector2 size;
    if (_driven) {
        size = _drivenSize;
    } else {
        const RectTransform* parent = parentRect();
        const Vector2 parentSize = parent != nullptr ? parent->rect().size() : Vector2{};
        size = {(_anchorMax.x - _anchorMin.x) * parentSize.x + _sizeDelta.x,
                (_anchorMax.y - _anchorMin.y) * parentSize.y + _sizeDelta.y};
    }
    _cachedRect = {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    _cacheVersion = g_version;
    return _cachedRect;
}

// Leaves local unset when driven. With a parent 200 wide and pivoted at 0.5, p.x is -100; anchors
// 0 and 1 with pivot 0.5 put the reference at -100 + 0.5 * 200 = 0, and an anchoredPosition of 10
// gives x 10.
bool RectTransform::Misplaced(Vector3& local) const {
    if (_driven)
        return false;
    const RectTransform* parent = parentRect();
    const Rect p = parent != nullptr ? parent->rect() : Rect{};
    const Vector2 anchorRef{p.x + (_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x) * p.width,
                            p.y + (_anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y) * p.height};
    const Vector2 at = anchorRef + _anchoredPosition;
    const Vector3 current = transform().localPosition();
    local = {at.x, at.y, current.z};
    return current.x != at.x || current.y != at.y;
}

void RectTransform::ApplyLayout() {
    Vector3 local;
    if (Misplaced(local))
        transform().SetLocalPosition(local);
    _placedChange = transform().changeCount();
}

// Does not place itself, as Misplaced passes over driven rectangles; the mark is for what lies
// below.
void RectTransform::SetDrivenSize(Vector2 size) {
    if (_driven && size == _drivenSize)
        return;
    _driven = true;
    _drivenSize = size;
    InvalidateAll();
    MarkLayoutDirty();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.xMin(), r.yMin(), 0.0f}), t.TransformPoint({r.xMin(), r.yMax(), 0.0f}),
            t.TransformPoint({r.xMax(), r.yMax(), 0.0f}), t.TransformPoint({r.xMax(), r.yMin(), 0.0f})};
}

// A turned rectangle gets a box larger than itself: a square of 100 at 45 degrees gives about 141
// each way.
Rect RectTransform::screenRect() const {
    const auto c = GetWorldCorners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

bool RectTransform::ContainsScreenPoint(Vector2 screen) const {
    // A zero scale has no inverse, and a rectangle flattened by it holds no point.
    const Vector3 s = transform().lossyScale();
    if (s.x == 0.0f || s.y == 0.0f)
        return false;
    const Vector3 local = transform().InverseTransformPoint({screen.x, screen.y, 0.0f});
    const Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

} // namespace engine
