#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

std::uint64_t g_version = 1;

} // namespace

RectTransform* RectTransform::Create(std::string name, Transform* parent) {
    GameObject* go = GameObject::Create(std::move(name), parent);
    return go->AddComponent<RectTransform>();
}

void RectTransform::InvalidateAll() { ++g_version; }

void RectTransform::SetAnchorMin(Vector2 v) {
    if (v == _anchorMin)
        return;
    _anchorMin = v;
    InvalidateAll();
    ApplyLayout();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    if (v == _anchorMax)
        return;
    _anchorMax = v;
    InvalidateAll();
    ApplyLayout();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (min == _anchorMin && max == _anchorMax)
        return;
    _anchorMin = min;
    _anchorMax = max;
    InvalidateAll();
    ApplyLayout();
}
void RectTransform::SetPivot(Vector2 v) {
    if (v == _pivot)
        return;
    _pivot = v;
    InvalidateAll();
    ApplyLayout();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    if (v == _anchoredPosition)
        return;
    _anchoredPosition = v;
    InvalidateAll();
    ApplyLayout();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == _sizeDelta)
        return;
    _sizeDelta = v;
    InvalidateAll();
    ApplyLayout();
}

Vector2 RectTransform::offsetMin() const {
    return {_anchoredPosition.x - _sizeDelta.x * _pivot.x, _anchoredPosition.y - _sizeDelta.y * _pivot.y};
}

Vector2 RectTransform::offsetMax() const {
    return {_anchoredPosition.x + _sizeDelta.x * (1.0f - _pivot.x),
            _anchoredPosition.y + _sizeDelta.y * (1.0f - _pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 max = offsetMax();
    _sizeDelta = max - v;
    _anchoredPosition = {v.x + _sizeDelta.x * _pivot.x, v.y + _sizeDelta.y * _pivot.y};
    InvalidateAll();
    ApplyLayout();
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 min = offsetMin();
    _sizeDelta = v - min;
    _anchoredPosition = {min.x + _sizeDelta.x * _pivot.x, min.y + _sizeDelta.y * _pivot.y};
    InvalidateAll();
    ApplyLayout();
}

RectTransform* RectTransform::parentRect() const {
    Transform* p = transform().parent();
    return p != nullptr ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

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

void RectTransform::ApplyLayout() {
    if (_driven)
        return;
    const RectTransform* parent = parentRect();
    const Rect p = parent != nullptr ? parent->rect() : Rect{};
    const Vector2 anchorRef{p.x + (_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x) * p.width,
                            p.y + (_anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y) * p.height};
    const Vector2 local = anchorRef + _anchoredPosition;
    const Vector3 current = transform().localPosition();
    if (current.x != local.x || current.y != local.y)
        transform().SetLocalPosition({local.x, local.y, current.z});
}

void RectTransform::SetDrivenSize(Vector2 size) {
    if (_driven && size == _drivenSize)
        return;
    _driven = true;
    _drivenSize = size;
    InvalidateAll();
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint({r.xMin(), r.yMin(), 0.0f}), t.TransformPoint({r.xMin(), r.yMax(), 0.0f}),
            t.TransformPoint({r.xMax(), r.yMax(), 0.0f}), t.TransformPoint({r.xMax(), r.yMin(), 0.0f})};
}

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
    const Vector3 s = transform().lossyScale();
    if (s.x == 0.0f || s.y == 0.0f)
        return false;
    const Vector3 local = transform().InverseTransformPoint({screen.x, screen.y, 0.0f});
    const Rect r = rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

} // namespace engine
