#pragma once

#include "engine/core/Event.h"
#include "engine/ui/PointerEventData.h"

#include <string>

namespace engine {

/// A touch handler: raises an event for each pointer event that reaches its object, for scenes
/// to wire to operations. Disabling it makes its object inert to the pointer.
class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    enum class Type { PointerDown, PointerUp, PointerClick, BeginDrag, Drag, EndDrag };

    Event<PointerEventData&> pointerDown;
    Event<PointerEventData&> pointerUp;
    Event<PointerEventData&> pointerClick;
    Event<PointerEventData&> beginDrag;
    Event<PointerEventData&> drag;
    Event<PointerEventData&> endDrag;

    Event<PointerEventData&>& EventFor(Type type);
    /// Calls the named operation on a component when that event comes; an operation the target
    /// lacks logs an error naming both.
    void BindOperation(Type type, Component& target, std::string operation);

    void OnPointerDown(PointerEventData& d) override { pointerDown.Invoke(d); }
    void OnPointerUp(PointerEventData& d) override { pointerUp.Invoke(d); }
    void OnPointerClick(PointerEventData& d) override { pointerClick.Invoke(d); }
    void OnBeginDrag(PointerEventData& d) override { beginDrag.Invoke(d); }
    void OnDrag(PointerEventData& d) override { drag.Invoke(d); }
    void OnEndDrag(PointerEventData& d) override { endDrag.Invoke(d); }
};

} // namespace engine
