/*
 * Process takes each input through Move, which updates position, hit object, hover and drag, and
 * then through Press or Release. The state per pointer lives in one static EventState, together
 * with the hit list that RaycastTop searches. Events go to the nearest object at or above the hit
 * that has an enabled handler, so a press on a label can reach the button around it. Press stores
 * the objects that take the gesture, and Release clears them.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace engine {
namespace {

struct PointerState {
    PointerEventData data;
};

struct EventState {
    std::vector<PointerState> pointers;
    std::vector<EventSystem::HitEntry> hits;
    bool hitsStale = false;
    std::function<void()> buildHits;
    float dragThreshold = 10.0f;
};

EventState& E() {
    static EventState e;
    return e;
}

// Adds the pointer at first sight. The reference points into the vector, so adding or erasing
// pointers can invalidate it.
PointerState& Pointer(int id) {
    for (PointerState& p : E().pointers)
        if (p.data.pointerId == id)
            return p;
    E().pointers.push_back({});
    E().pointers.back().data.pointerId = id;
    return E().pointers.back();
}

/// The nearest object from `start` up that has an enabled component implementing H.
template <class H> GameObject* HandlerObject(GameObject* start) {
    for (Transform* t = start != nullptr ? &start->transform() : nullptr; t != nullptr; t = t->parent()) {
        // An object whose handlers are all disabled does not stop the search; it goes on to the
        // parent.
        for (const auto& c : t->gameObject().components())
            if (c != nullptr && dynamic_cast<H*>(c.get()) != nullptr && c->isActiveAndEnabled())
                return &t->gameObject();
    }
    return nullptr;
}

/// Calls every enabled H on the object. The list is taken first: a handler may change the
/// object's components.
template <class H, class F> void Execute(GameObject* target, F&& call) {
    if (target == nullptr)
        return;
    H* found[8];
    std::size_t n = 0;
    for (const auto& c : target->components())
        if (auto* h = c != nullptr ? dynamic_cast<H*>(c.get()) : nullptr;
            h != nullptr && c->isActiveAndEnabled() && n < 8)
            found[n++] = h;
    for (std::size_t i = 0; i < n; ++i)
        call(*found[i]);
}

void Move(PointerEventData& d, Vector2 position) {
    d.delta = position - d.position;
    d.position = position;
    GameObject* hit = EventSystem::RaycastTop(position);
    d.pointerCurrentRaycast = hit;

    GameObject* oldEnter = d.pointerEnter.get();
    GameObject* newEnter = HandlerObject<IPointerEnterHandler>(hit);
    // Compares handler objects, not hits: moving between two children of one button raises neither
    // exit nor enter.
    if (oldEnter != newEnter) {
        // Exit runs before pointerEnter changes, so its handlers still see the old object there;
        // enter handlers see the new one.
        Execute<IPointerExitHandler>(oldEnter, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
        d.pointerEnter = newEnter;
        Execute<IPointerEnterHandler>(newEnter, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
    }

    // A pointer held still raises no drag events.
    if (!d.pressed || !d.pointerDrag || (d.delta.x == 0.0f && d.delta.y == 0.0f))
        return;
    // Measured straight from the press, not along the path: with a threshold of 10, going 6 pixels
    // out and 6 back is a distance of 0 and begins nothing.
    if (!d.dragging && Vector2::Distance(position, d.pressPosition) >= E().dragThreshold) {
        Execute<IBeginDragHandler>(d.pointerDrag.get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        d.dragging = true;
        d.eligibleForClick = false; // a drag is never also a click
        if (d.pointerPress.get() != d.pointerDrag.get()) {
            // Another object takes the gesture: the pressed one is let go without a click.
            Execute<IPointerUpHandler>(d.pointerPress.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress.reset();
        }
    }
    // The move that begins a drag also delivers its first OnDrag.
    if (d.dragging)
        Execute<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void Press(PointerEventData& d) {
    d.pressed = true;
    d.pressPosition = d.position;
    d.eligibleForClick = true;
    d.dragging = false;
    d.delta = {};
    // Relies on Move having just refreshed the hit for this position.
    GameObject* hit = d.pointerCurrentRaycast.get();
    GameObject* press = HandlerObject<IPointerDownHandler>(hit);
    if (press != nullptr)
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    else
        press = HandlerObject<IPointerClickHandler>(hit);
    d.pointerPress = press;
    // Looked up apart from the press: a button inside a draggable parent gets the press while the
    // parent gets the drag.
    d.pointerDrag = HandlerObject<IDragHandler>(hit);
}

// Raises up, then click, then end drag, and clears the gesture last so that handlers can still
// read it. A cancel passes allowClick false: the press is let go without a click.
void Release(PointerEventData& d, bool allowClick) {
    GameObject* press = d.pointerPress.get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* clickTarget = HandlerObject<IPointerClickHandler>(d.pointerCurrentRaycast.get());
    if (allowClick && press != nullptr && press == clickTarget && d.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d.dragging)
        Execute<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.pressed = false;
    d.dragging = false;
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.pointerDrag.reset();
}

} // namespace

float EventSystem::dragThreshold() { return E().dragThreshold; }
void EventSystem::SetDragThreshold(float pixels) { E().dragThreshold = std::max(0.0f, pixels); }

std::vector<EventSystem::HitEntry>& EventSystem::hitList() { return E().hits; }

void EventSystem::SetHitListBuilder(std::function<void()> build) { E().buildHits = std::move(build); }

void EventSystem::MarkHitListStale() { E().hitsStale = true; }

GameObject* EventSystem::RaycastTop(Vector2 screen) {
    EventState& e = E();
    if (e.hitsStale && e.buildHits) {
        // Cleared before the build, so a raycast made during the build does not start another, and
        // a stale mark set meanwhile is kept. Without a builder the flag stays set and the list is
        // used as it stands.
        e.hitsStale = false;
        e.buildHits();
    }
    const auto& hits = e.hits;
    // The list is in drawing order, so searching from the back finds the topmost graphic first.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        const Graphic* g = it->graphic;
        if (!g->raycastTarget() || !g->isActiveAndEnabled())
            continue;
        // Edges count as inside: a clip from 0 to 100 accepts x = 100.
        if (it->clipped && !(screen.x >= it->clip.xMin() && screen.x <= it->clip.xMax() &&
                             screen.y >= it->clip.yMin() && screen.y <= it->clip.yMax()))
            continue;
        if (!CanvasGroup::AllowsRaycasts(*g) || !g->Raycast(screen))
            continue;
        return &g->gameObject();
    }
    return nullptr;
}

void EventSystem::Process(std::span<const PointerInput> inputs) {
    for (const PointerInput& in : inputs) {
        if (in.pointerId == -1 && in.button != 0 && in.type != PointerInput::Type::Move)
            continue; // the interface answers the left mouse button only
        PointerEventData& d = Pointer(in.pointerId).data;
        d.button = in.button;
        // Runs for presses and releases too, so both act on the object under their own position.
        // It can also begin a drag: a finger pressed at x = 100 on a draggable object whose next
        // input is a release at x = 115 gets begin drag, drag and end drag, and no click.
        Move(d, in.position);
        switch (in.type) {
        case PointerInput::Type::Down:
            Press(d);
            break;
        case PointerInput::Type::Up:
        case PointerInput::Type::Cancel:
            // A release with no press on record raises no up or click.
            if (d.pressed)
                Release(d, in.type == PointerInput::Type::Up);
            if (in.pointerId >= 0) {
                // A lifted finger leaves whatever it was over.
                Execute<IPointerExitHandler>(d.pointerEnter.get(),
                                             [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
                // Copied out because d refers to an element of the vector being erased. The mouse,
                // id -1, keeps its entry and with it its hover.
                const int id = in.pointerId;
                std::erase_if(E().pointers, [id](const PointerState& p) { return p.data.pointerId == id; });
            }
            break;
        case PointerInput::Type::Move:
            break;
        }
    }
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    // Answers from the hit of the pointer's last input, without a new raycast. An unknown pointer
    // is over nothing.
    for (const PointerState& p : E().pointers)
        if (p.data.pointerId == pointerId)
            return p.data.pointerCurrentRaycast.get() != nullptr;
    return false;
}

void EventSystem::Reset() {
    // Drops pointers without raising up or exit events. The hit list builder stays installed.
    E().pointers.clear();
    E().hits.clear();
    E().hitsStale = false;
    E().dragThreshold = 10.0f;
}

} // namespace engine
