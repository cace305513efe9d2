#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {

/// What a pointer handler is told: where the pointer is, where it was pressed, and which objects
/// are taking part. Positions in screen pixels (origin at the bottom left).
struct PointerEventData {
    /// -1 for the mouse, else the finger's id.
    int pointerId = -1;
    int button = 0;
    Vector2 position;
    /// Movement since the previous event of this pointer.
    Vector2 delta;
    Vector2 pressPosition;
    /// The object under the pointer (the graphic hit), or none.
    Ref<GameObject> pointerCurrentRaycast;
    /// The object that received the press, and the one that receives the drag.
    Ref<GameObject> pointerPress;
    Ref<GameObject> pointerDrag;
    /// The object the pointer is over, for enter and exit.
    Ref<GameObject> pointerEnter;
    bool dragging = false;
    bool eligibleForClick = false;
    bool pressed = false;
};

// Interfaces a component implements to receive pointer events. The event goes to the nearest
// object, from the one hit up through its parents, that has an enabled component implementing
// it; every enabled such component on that object receives it.

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
/// A press and a release on the same object, with no drag between them.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
/// Once the pressed pointer has moved past the drag threshold.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

} // namespace engine
