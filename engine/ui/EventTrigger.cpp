/*
 * Maps each event type to its own Event member and wires named operations to it, looked up on the
 * target when the event comes.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"

namespace engine {

Event<PointerEventData&>& EventTrigger::EventFor(Type type) {
    switch (type) {
    case Type::PointerDown:
        return pointerDown;
    case Type::PointerUp:
        return pointerUp;
    case Type::PointerClick:
        return pointerClick;
    case Type::BeginDrag:
        return beginDrag;
    case Type::Drag:
        return drag;
    case Type::EndDrag:
        return endDrag;
    }
    // Reached only by a value outside the enumerators, which is treated as a click.
    return pointerClick;
}

void EventTrigger::BindOperation(Type type, Component& target, std::string operation) {
    // Held as a Ref so that the handler can test for a missing target and do nothing.
    Ref<Component> ref(&target);
    EventFor(type).AddOwned(&target, [this, ref, operation](PointerEventData&) {
        Component* t = ref.get();
        if (t != nullptr && !t->CallOperation(operation))
            Log::Error("touch handler '" + objectName() + "': '" + t->objectName() + "' has no operation '" +
                       operation + "'");
    });
}

} // namespace engine
