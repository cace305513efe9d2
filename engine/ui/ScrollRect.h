#pragma once

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class RectTransform;

/// A scroll view: dragging inside it moves its content rectangle (a child of the viewport)
/// along the enabled axes. Released, the content glides on with its velocity, slowed by the
/// deceleration rate (the share of velocity left after one second) while inertia is on, and an
/// Elastic view springs back to its edges (Clamped never passes them). Runs in real time, so it
/// works while the game is paused. Velocity is in canvas units per second.
class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    RectTransform* content() const { return _content.get(); }
    void SetContent(RectTransform* content) { _content = content; }
    /// The visible area; the scroll view's own rectangle when none is set.
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport) { _viewport = viewport; }

    bool horizontal() const { return _horizontal; }
    void SetHorizontal(bool value) { _horizontal = value; }
    bool vertical() const { return _vertical; }
    void SetVertical(bool value) { _vertical = value; }
    MovementType movementType() const { return _movement; }
    void SetMovementType(MovementType type) { _movement = type; }
    /// Seconds the elastic spring takes, roughly (default 0.1).
    float elasticity() const { return _elasticity; }
    void SetElasticity(float seconds) { _elasticity = seconds; }
    bool inertia() const { return _inertia; }
    void SetInertia(bool value) { _inertia = value; }
    /// Share of the velocity left after one second (default 0.135).
    float decelerationRate() const { return _deceleration; }
    void SetDecelerationRate(float rate) { _deceleration = rate; }

    Vector2 velocity() const { return _velocity; }
    void SetVelocity(Vector2 v) { _velocity = v; }
    void StopMovement() { _velocity = {}; }
    bool isDragging() const { return _dragging; }

    /// Raised with the content's anchored position whenever the scroll view moves it.
    Event<Vector2> onValueChanged;

    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct Box {
        Vector2 min, max;
    };
    Box ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentPosition(Vector2 position);
    bool LocalCursor(const PointerEventData& data, Vector2& out) const;

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movement = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _deceleration = 0.135f;
    Vector2 _velocity;
    bool _dragging = false;
    Vector2 _pointerStart;
    Vector2 _contentStart;
    Vector2 _previousPosition;
};

} // namespace engine
