/*
 * Turns injected platform events into input state that holds still for a frame. The Inject calls
 * only append to a queue; BeginFrame clears the previous frame's edges and applies the queue in
 * order, and the getters read the result. SetVirtualAction and SetBindings skip the queue and act
 * at once. Actions combine keys, pad buttons and virtual holds under a name, while mouse and touch
 * also feed one ordered list of pointer events. Everything lives in the single state behind S().
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>

namespace engine {
namespace {

// held is the current level; down and up record that it changed, and last until the next
// BeginFrame. A press and release within one frame leave both set with held false, so a quick tap
// is not lost. A repeated press sets no new down.
struct Edge {
    bool held = false;
    bool down = false;
    bool up = false;
    void Set(bool press) {
        if (press && !held)
            down = true;
        if (!press && held)
            up = true;
        held = press;
    }
};

// virtualHolds counts the SetVirtualAction presses not yet released, so with two overlapping
// holders the action stays held until both let go.
struct ActionState {
    InputAction action;
    int virtualHolds = 0;
    bool virtualDown = false;
    bool virtualUp = false;
};

// One record serves all events, and kind decides what the fields mean. code is a key, a button, an
// axis or a finger id; down is the new focus state for Focus; position is the scroll amount for
// MouseWheel.
struct Queued {
    enum class Kind { Key, MouseButton, MouseMove, MouseWheel, Touch, PadButton, PadAxis, Focus };
    Kind kind = Kind::Key;
    int code = 0;
    bool down = false;
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
    float value = 0.0f;
};

constexpr std::size_t kKeys = static_cast<std::size_t>(KeyCode::Count);
constexpr std::size_t kPadButtons = static_cast<std::size_t>(GamepadButton::Count);
constexpr std::size_t kAxes = static_cast<std::size_t>(GamepadAxis::Count);
constexpr int kMouseButtons = 3;

struct InputState {
    std::array<Edge, kKeys> keys{};
    std::array<Edge, kMouseButtons> mouse{};
    std::array<Edge, kPadButtons> pad{};
    std::array<float, kAxes> axes{};
    Vector2 mousePosition;
    Vector2 scrollDelta;
    std::vector<Touch> touches;
    std::vector<PointerInput> pointers;
    std::vector<ActionState> actions;
    std::vector<Queued> queue;
    // Swapped with queue each frame, so both buffers keep their capacity.
    std::vector<Queued> processing;
    std::vector<long long> fingerSlots; // platform finger id per slot, -1 when free
    bool focused = true;
    bool focusLost = false;
    bool focusGained = false;

    InputState() {
        touches.reserve(10);
        pointers.reserve(32);
        queue.reserve(64);
        processing.reserve(64);
        // Runs while the static in S() is still being constructed, so DefaultRunBindings must not
        // call S().
        SetBindings(Input::DefaultRunBindings());
    }
    // Every action starts afresh, which drops virtual holds. Key and button states are kept
    // elsewhere, so a key already down counts for its new action at once.
    void SetBindings(std::vector<InputAction> list) {
        actions.clear();
        for (InputAction& a : list)
            actions.push_back({std::move(a)});
    }
};

InputState& S() {
    static InputState s;
    return s;
}

// With duplicate names the first wins. The pointer is good until the bindings are next replaced.
const ActionState* FindAction(std::string_view name) {
    for (const ActionState& a : S().actions)
        if (a.action.name == name)
            return &a;
    return nullptr;
}

// A negative code wraps to a huge index, so the one comparison rejects both ends of the range.
Edge* KeyEdge(KeyCode key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kKeys ? &S().keys[i] : nullptr;
}

Edge* PadEdge(GamepadButton b) {
    const auto i = static_cast<std::size_t>(b);
    return i < kPadButtons ? &S().pad[i] : nullptr;
}

Edge* MouseEdge(int button) {
    return button >= 0 && button < kMouseButtons ? &S().mouse[static_cast<std::size_t>(button)] : nullptr;
}

bool ActionHeld(const ActionState& a) {
    if (a.virtualHolds > 0)
        return true;
    for (KeyCode k : a.action.keys)
        if (const Edge* e = KeyEdge(k); e != nullptr && e->held)
            return true;
    for (GamepadButton b : a.action.buttons)
        if (const Edge* e = PadEdge(b); e != nullptr && e->held)
            return true;
    return false;
}

Touch* FindTouch(int id) {
    for (Touch& t : S().touches)
        if (t.fingerId == id)
            return &t;
    return nullptr;
}

void Apply(const Queued& q) {
    InputState& s = S();
    switch (q.kind) {
    case Queued::Kind::Focus:
        // A repeated report changes nothing. Losing and regaining focus within one frame sets both
        // flags, and focused holds the final state.
        if (s.focused != q.down) {
            s.focused = q.down;
            (q.down ? s.focusGained : s.focusLost) = true;
        }
        break;
    case Queued::Kind::Key:
        if (Edge* e = KeyEdge(static_cast<KeyCode>(q.code)))
            e->Set(q.down);
        break;
    case Queued::Kind::MouseButton:
        if (Edge* e = MouseEdge(q.code)) {
            if (e->held == q.down)
                break; // a release without a press (or twice pressed) is not a pointer event
            s.mousePosition = q.position;
            e->Set(q.down);
            // Mouse events carry -1 where touch events carry the finger id. Touch events in turn
            // carry 0 where these have the button.
            s.pointers.push_back(
                {q.down ? PointerInput::Type::Down : PointerInput::Type::Up, -1, q.code, q.position});
        }
        break;
    case Queued::Kind::MouseWheel:
        // Several wheel events in one frame add up.
        s.scrollDelta = s.scrollDelta + q.position;
        break;
    case Queued::Kind::MouseMove:
        // An unchanged position adds no event.
        if (q.position == s.mousePosition)
            break;
        s.mousePosition = q.position;
        s.pointers.push_back({PointerInput::Type::Move, -1, 0, q.position});
        break;
    case Queued::Kind::Touch: {
        Touch* t = FindTouch(q.code);
        if (q.phase == TouchPhase::Began) {
            // A finger may lift and land again within one frame. Its ended entry is then reused,
            // so an id has one entry in touches, while pointers still lists the Up and the new
            // Down.
            if (t == nullptr || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
                if (t == nullptr) {
                    s.touches.push_back({});
                    t = &s.touches.back();
                }
                *t = Touch{q.code, q.position, {}, TouchPhase::Began};
                s.pointers.push_back({PointerInput::Type::Down, q.code, 0, q.position});
                break;
            }
            // A second Began for a finger already down is a move.
        }
        if (t == nullptr || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)
            break; // nothing to move or lift
        if (q.phase == TouchPhase::Began || q.phase == TouchPhase::Moved ||
            q.phase == TouchPhase::Stationary) {
            // Adds up over the frame: moves from (0, 0) to (3, 0) and on to (5, 0) give a delta of
            // (5, 0).
            t->deltaPosition += q.position - t->position;
            t->position = q.position;
            // A touch that starts and moves in one frame stays Began, so code polling touches does
            // not miss the start.
            if (t->phase != TouchPhase::Began)
                t->phase = TouchPhase::Moved;
            s.pointers.push_back({PointerInput::Type::Move, q.code, 0, q.position});
        } else {
            t->deltaPosition += q.position - t->position;
            t->position = q.position;
            // Here the end does replace Began. A touch that starts and ends in one frame shows
            // only its final phase in touches; pointers has both events.
            t->phase = q.phase;
            s.pointers.push_back(
                {q.phase == TouchPhase::Ended ? PointerInput::Type::Up : PointerInput::Type::Cancel, q.code,
                 0, q.position});
        }
        break;
    }
    case Queued::Kind::PadButton:
        if (Edge* e = PadEdge(static_cast<GamepadButton>(q.code)))
            e->Set(q.down);
        break;
    case Queued::Kind::PadAxis:
        // An axis keeps its value until the next event for it; BeginFrame does not clear it.
        if (q.code >= 0 && static_cast<std::size_t>(q.code) < kAxes)
            s.axes[static_cast<std::size_t>(q.code)] = std::clamp(q.value, -1.0f, 1.0f);
        break;
    }
}

// The queue has no lock, so events must be injected on the thread that runs BeginFrame.
void Enqueue(Queued q) { S().queue.push_back(q); }

} // namespace

bool Input::GetKey(KeyCode key) {
    const Edge* e = KeyEdge(key);
    return e != nullptr && e->held;
}
bool Input::GetKeyDown(KeyCode key) {
    const Edge* e = KeyEdge(key);
    return e != nullptr && e->down;
}
bool Input::GetKeyUp(KeyCode key) {
    const Edge* e = KeyEdge(key);
    return e != nullptr && e->up;
}

bool Input::GetMouseButton(int button) {
    const Edge* e = MouseEdge(button);
    return e != nullptr && e->held;
}
bool Input::GetMouseButtonDown(int button) {
    const Edge* e = MouseEdge(button);
    return e != nullptr && e->down;
}
bool Input::GetMouseButtonUp(int button) {
    const Edge* e = MouseEdge(button);
    return e != nullptr && e->up;
}
Vector2 Input::mousePosition() { return S().mousePosition; }

Vector2 Input::mouseScrollDelta() { return S().scrollDelta; }

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
Touch Input::GetTouch(int index) {
    const auto& t = S().touches;
    return index >= 0 && static_cast<std::size_t>(index) < t.size() ? t[static_cast<std::size_t>(index)]
                                                                    : Touch{};
}
// A view of the live list, to be used before the next BeginFrame or Reset changes it.
std::span<const Touch> Input::touches() { return S().touches; }

bool Input::GetGamepadButton(GamepadButton b) {
    const Edge* e = PadEdge(b);
    return e != nullptr && e->held;
}
bool Input::GetGamepadButtonDown(GamepadButton b) {
    const Edge* e = PadEdge(b);
    return e != nullptr && e->down;
}
bool Input::GetGamepadButtonUp(GamepadButton b) {
    const Edge* e = PadEdge(b);
    return e != nullptr && e->up;
}
float Input::GetGamepadAxis(GamepadAxis axis) {
    const auto i = static_cast<std::size_t>(axis);
    return i < kAxes ? S().axes[i] : 0.0f;
}

bool Input::GetAction(std::string_view name) {
    const ActionState* a = FindAction(name);
    return a != nullptr && ActionHeld(*a);
}

bool Input::GetActionDown(std::string_view name) {
    const ActionState* a = FindAction(name);
    if (a == nullptr)
        return false;
    if (a->virtualDown)
        return true;
    // Any bound key going down counts, even while another already holds the action: with Space
    // held, pressing W reports Jump down again.
    for (KeyCode k : a->action.keys)
        if (const Edge* e = KeyEdge(k); e != nullptr && e->down)
            return true;
    for (GamepadButton b : a->action.buttons)
        if (const Edge* e = PadEdge(b); e != nullptr && e->down)
            return true;
    return false;
}

bool Input::GetActionUp(std::string_view name) {
    const ActionState* a = FindAction(name);
    // The action is up only when nothing holds it any more. With Space and W both held, releasing
    // W reports nothing and releasing Space then reports the up.
    if (a == nullptr || ActionHeld(*a))
        return false;
    if (a->virtualUp)
        return true;
    for (KeyCode k : a->action.keys)
        if (const Edge* e = KeyEdge(k); e != nullptr && e->up)
            return true;
    for (GamepadButton b : a->action.buttons)
        if (const Edge* e = PadEdge(b); e != nullptr && e->up)
            return true;
    return false;
}

void Input::SetBindings(std::vector<InputAction> actions) { S().SetBindings(std::move(actions)); }

// The list is rebuilt in one static vector, so a later call overwrites what an earlier reference
// shows. Copy it to keep it.
const std::vector<InputAction>& Input::bindings() {
    static std::vector<InputAction> list;
    list.clear();
    for (const ActionState& a : S().actions)
        list.push_back(a.action);
    return list;
}

std::vector<InputAction> Input::DefaultRunBindings() {
    return {
        {"Jump", {KeyCode::Space, KeyCode::UpArrow, KeyCode::W}, {GamepadButton::A}},
        {"Crouch", {KeyCode::DownArrow, KeyCode::S}, {GamepadButton::B, GamepadButton::DPadDown}},
        {"Pause", {KeyCode::P, KeyCode::Escape}, {GamepadButton::Start}},
    };
}

// The edge set here lasts until the next BeginFrame clears it, so a call made just before
// BeginFrame changes the hold but its edge goes unseen by later readers.
void Input::SetVirtualAction(std::string_view name, bool held) {
    for (ActionState& a : S().actions) {
        if (a.action.name != name)
            continue;
        // Held is compared before and after with the physical keys included, so a virtual press
        // while Space is down raises no virtual edge for Jump.
        const bool was = ActionHeld(a);
        // The floor of 0 makes a surplus release harmless, such as one arriving after SetBindings
        // dropped the hold.
        a.virtualHolds = std::max(0, a.virtualHolds + (held ? 1 : -1));
        const bool now = ActionHeld(a);
        if (!was && now)
            a.virtualDown = true;
        if (was && !now)
            a.virtualUp = true;
        // Only the first action of that name is changed, the same one FindAction returns.
        return;
    }
}

std::span<const PointerInput> Input::pointerInputs() { return S().pointers; }

void Input::InjectFocus(bool focused) {
    Queued q;
    q.kind = Queued::Kind::Focus;
    q.down = focused;
    Enqueue(q);
}

bool Input::hasFocus() { return S().focused; }
bool Input::focusLost() { return S().focusLost; }
bool Input::focusGained() { return S().focusGained; }

void Input::InjectKey(KeyCode key, bool down) {
    Queued q;
    q.kind = Queued::Kind::Key;
    q.code = static_cast<int>(key);
    q.down = down;
    Enqueue(q);
}

void Input::InjectMouseButton(int button, bool down, Vector2 position) {
    Queued q;
    q.kind = Queued::Kind::MouseButton;
    q.code = button;
    q.down = down;
    q.position = position;
    Enqueue(q);
}

void Input::InjectMouseMove(Vector2 position) {
    Queued q;
    q.kind = Queued::Kind::MouseMove;
    q.position = position;
    Enqueue(q);
}

void Input::InjectMouseWheel(Vector2 delta) {
    Queued q;
    q.kind = Queued::Kind::MouseWheel;
    q.position = delta;
    Enqueue(q);
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vector2 position) {
    Queued q;
    q.kind = Queued::Kind::Touch;
    q.code = fingerId;
    q.phase = phase;
    q.position = position;
    Enqueue(q);
}

void Input::InjectGamepadButton(GamepadButton button, bool down) {
    Queued q;
    q.kind = Queued::Kind::PadButton;
    q.code = static_cast<int>(button);
    q.down = down;
    Enqueue(q);
}

void Input::InjectGamepadAxis(GamepadAxis axis, float value) {
    Queued q;
    q.kind = Queued::Kind::PadAxis;
    q.code = static_cast<int>(axis);
    q.value = value;
    Enqueue(q);
}

// All three events apply in the same frame, so button 0 reads down and up but not held. If the
// button is already held, the press is dropped and only the release counts.
void Input::InjectClick(Vector2 position) {
    InjectMouseMove(position);
    InjectMouseButton(0, true, position);
    InjectMouseButton(0, false, position);
}

// The order matters: edges and per-frame sums are cleared before the queue is applied, or the new
// events would be wiped before anyone read them.
void Input::BeginFrame() {
    InputState& s = S();
    for (Edge& e : s.keys)
        e.down = e.up = false;
    for (Edge& e : s.mouse)
        e.down = e.up = false;
    for (Edge& e : s.pad)
        e.down = e.up = false;
    for (ActionState& a : s.actions)
        a.virtualDown = a.virtualUp = false;
    s.focusLost = s.focusGained = false;
    s.scrollDelta = {};
    s.pointers.clear();
    // An ended touch stays readable for the frame in which it ended and is removed here at the
    // start of the next.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        // Assumes no movement; a move applied below turns it into Moved.
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Events queued while these are applied (none normally) wait for the next frame.
    s.processing.swap(s.queue);
    for (const Queued& q : s.processing)
        Apply(q);
    // Must be empty before the next swap makes it the queue, or these events would be applied
    // again.
    s.processing.clear();
}

// Custom bindings and virtual holds go too, as the default bindings are installed afresh.
void Input::Reset() {
    InputState& s = S();
    s.keys = {};
    s.mouse = {};
    s.pad = {};
    s.axes = {};
    s.mousePosition = {};
    s.scrollDelta = {};
    s.touches.clear();
    s.pointers.clear();
    s.queue.clear();
    s.fingerSlots.clear();
    s.focused = true;
    s.focusLost = s.focusGained = false;
    s.SetBindings(DefaultRunBindings());
}

// Gives each platform finger id a small number that stays the same while the finger is down. Ids
// 70 and 71 get 0 and 1; once 70 is released, a new id 99 gets 0. Since -1 marks a free slot, it
// cannot serve as a platform id.
int Input::FingerSlot(long long platformId, bool allocate) {
    auto& slots = S().fingerSlots;
    // The whole list is searched before a free slot is taken, so a known finger never gets a
    // second one.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == platformId)
            return static_cast<int>(i);
    if (!allocate)
        return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == -1) {
            slots[i] = platformId;
            return static_cast<int>(i);
        }
    }
    slots.push_back(platformId);
    return static_cast<int>(slots.size() - 1);
}

// The slot is marked free, not erased, because erasing would shift the numbers of the fingers
// after it. An unknown id changes nothing.
void Input::ReleaseFingerSlot(long long platformId) {
    for (long long& slot : S().fingerSlots)
        if (slot == platformId)
            slot = -1;
}

} // namespace engine
