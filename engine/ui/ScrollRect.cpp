/*
 * Moves a content rectangle behind a viewport, by dragging and afterwards by inertia or an elastic
 * return. Drag events set the position from where the drag began, while LateUpdate measures the
 * drag's speed and, once it ends, coasts or springs back with it. Both ask CalculateOffset how far
 * the content has left its limits and write through SetContentPosition, which also raises the
 * change event.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

/// How far content dragged past an edge by `overStretch` actually goes: less and less the
/// further it is pulled.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0.0f)
        return 0.0f;
    // Nears viewSize without reaching it: 100 past the edge of a view of 200 gives a shift of
    // about 43.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize *
           (overStretch < 0.0f ? -1.0f : 1.0f);
}

/// A critically damped spring towards target (the usual closed-form approximation).
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step reached or passed the target: it lands there and stops, instead of
    // swinging about it.
    if ((target - current > 0.0f) == (output > target)) {
        output = target;
        velocity = 0.0f;
    }
    return output;
}

} // namespace

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = _viewport.get())
        return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::LocalCursor(const PointerEventData& data, Vector2& out) const {
    const RectTransform* v = viewport();
    if (v == nullptr)
        return false;
    // Gives viewport units, not pixels: with the viewport at scale 2, a pointer move of 100 pixels
    // is 50 here.
    const Vector3 p = v->transform().InverseTransformPoint({data.position.x, data.position.y, 0.0f});
    out = {p.x, p.y};
    return true;
}

ScrollRect::Box ScrollRect::ContentBounds() const {
    const RectTransform* c = _content.get();
    const RectTransform* v = viewport();
    Box b{{}, {}};
    if (c == nullptr || v == nullptr)
        return b;
    const auto corners = c->GetWorldCorners();
    b.min = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    b.max = {-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (const Vector3& w : corners) {
        const Vector3 l = v->transform().InverseTransformPoint(w);
        b.min = {std::min(b.min.x, l.x), std::min(b.min.y, l.y)};
        b.max = {std::max(b.max.x, l.x), std::max(b.max.y, l.y)};
    }
    return b;
}

// Takes a move not yet made and returns what to add to bring the content back within its limits.
// On one axis, with a view of 0 to 100, content of -200 to 100 moved by -20 spans -220 to 80,
// which leaves a gap of 20 and returns 20.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    const RectTransform* c = _content.get();
    const RectTransform* v = viewport();
    if (_movement == MovementType::Unrestricted || c == nullptr || v == nullptr)
        return offset;
    Box b = ContentBounds();
    const Rect view = v->rect();
    const Vector2 pivot = c->pivot();
    auto axis = [&](float& mn, float& mx, float d, float viewMin, float viewMax, float p) {
        mn += d;
        mx += d;
        const float size = mx - mn, viewSize = viewMax - viewMin;
        if (size < viewSize) {
            // Short content behaves as if it filled the view, kept at its pivot.
            const float excess = viewSize - size;
            // In a view of 0 to 100, content of 60 to 100 with pivot 1 becomes 0 to 100, so it
            // rests at the top.
            mn -= excess * p;
            mx += excess * (1.0f - p);
        }
        const float minOffset = viewMin - mn;
        const float maxOffset = viewMax - mx;
        if (minOffset < -0.001f)
            return minOffset;
        if (maxOffset > 0.001f)
            return maxOffset;
        return 0.0f;
    };
    if (_horizontal)
        offset.x = axis(b.min.x, b.max.x, delta.x, view.xMin(), view.xMax(), pivot.x);
    if (_vertical)
        offset.y = axis(b.min.y, b.max.y, delta.y, view.yMin(), view.yMax(), pivot.y);
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* c = _content.get();
    if (c == nullptr)
        return;
    const Vector2 current = c->anchoredPosition();
    if (!_horizontal)
        position.x = current.x;
    if (!_vertical)
        position.y = current.y;
    if (position == current)
        return;
    c->SetAnchoredPosition(position);
    // Listeners get the anchored position, not a 0..1 fraction, and only when it changed.
    onValueChanged.Invoke(position);
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!isActiveAndEnabled() || _content.get() == nullptr || !LocalCursor(data, _pointerStart))
        return;
    _velocity = {};
    _contentStart = _content->anchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    Vector2 cursor;
    if (!_dragging || _content.get() == nullptr || !LocalCursor(data, cursor))
        return;
    // Counted from the start of the drag, not the last event, so corrections at the limits do not
    // add up.
    Vector2 position = _contentStart + (cursor - _pointerStart);
    const Vector2 offset = CalculateOffset(position - _content->anchoredPosition());
    position += offset;
    if (_movement == MovementType::Elastic) {
        // The content is back at its edge here; taking RubberDelta off the position lets it out
        // again by the reduced amount.
        const Rect view = viewport()->rect();
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentPosition(position);
}

// The velocity is kept, for LateUpdate to coast on.
void ScrollRect::OnEndDrag(PointerEventData&) { _dragging = false; }

void ScrollRect::OnDisable() {
    _dragging = false;
    _velocity = {};
}

void ScrollRect::LateUpdate() {
    RectTransform* c = _content.get();
    if (c == nullptr)
        return;
    const float dt = Time::unscaledDeltaTime();
    if (dt <= 0.0f)
        return;
    const Vector2 offset = CalculateOffset({});
    if (!_dragging && (offset != Vector2{} || _velocity != Vector2{})) {
        Vector2 position = c->anchoredPosition();
        float* pos[2] = {&position.x, &position.y};
        float* vel[2] = {&_velocity.x, &_velocity.y};
        const float off[2] = {offset.x, offset.y};
        const bool enabled[2] = {_horizontal, _vertical};
        for (int a = 0; a < 2; ++a) {
            if (!enabled[a]) {
                *vel[a] = 0.0f;
                continue;
            }
            if (_movement == MovementType::Elastic && off[a] != 0.0f) {
                float speed = *vel[a];
                *pos[a] = SmoothDamp(*pos[a], *pos[a] + off[a], speed, _elasticity, dt);
                *vel[a] = std::fabs(speed) < 1.0f ? 0.0f : speed;
            } else if (_inertia) {
                *vel[a] *= std::pow(_deceleration, dt);
                // The power makes the slowing independent of the frame rate: with _deceleration
                // 0.1, a tenth of the speed is left after one second. Below 1 unit per second it
                // stops outright.
                if (std::fabs(*vel[a]) < 1.0f)
                    *vel[a] = 0.0f;
                *pos[a] += *vel[a] * dt;
            } else {
                *vel[a] = 0.0f;
            }
        }
        if (_movement == MovementType::Clamped)
            position += CalculateOffset(position - c->anchoredPosition());
        SetContentPosition(position);
    }
    if (_dragging && _inertia) {
        const Vector2 newVelocity = (c->anchoredPosition() - _previousPosition) / dt;
        // Goes about a sixth of the way to the measured speed at 60 frames per second, so one
        // uneven frame does not decide the throw.
        _velocity = Vector2::Lerp(_velocity, newVelocity, dt * 10.0f);
    }
    // Kept up outside drags too, so a drag's first frame measures only its own movement.
    _previousPosition = c->anchoredPosition();
}

} // namespace engine
