#pragma once

#include "engine/core/Vector2.h"
#include "engine/input/KeyCode.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One finger on the screen. Positions are screen pixels, origin at the bottom left, y up.
struct Touch {
    int fingerId = 0; // small and stable while the finger is down
    Vector2 position;
    Vector2 deltaPosition; // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

/// A press, move or release of the mouse's buttons or of a finger, in the order they happened
/// this frame: what the interface turns into pointer events.
struct PointerInput {
    enum class Type { Down, Move, Up, Cancel };
    Type type = Type::Down;
    /// The mouse is -1; fingers are their fingerId.
    int pointerId = -1;
    /// 0 left, 1 right, 2 middle; fingers are 0.
    int button = 0;
    Vector2 position;
};

/// A named game action and the keys and game-pad buttons that drive it. On-screen controls may
/// hold it too (SetVirtualAction).
struct InputAction {
    std::string name;
    std::vector<KeyCode> keys;
    std::vector<GamepadButton> buttons;
};

/// The state of the keyboard, mouse, touches and game-pad for the current frame, and named
/// actions bound to them. The input module fills it at the start of each frame from the
/// platform's events; the Inject calls queue events that go through exactly the same handling at
/// the next frame's start (tests and the autopilot use them). "Down" and "Up" are true during the
/// frame in which the press or release happened, even when both happened in that frame.
/// Main thread only.
class Input {
public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);

    /// Mouse buttons 0 (left), 1 (right), 2 (middle).
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    /// Screen pixels, origin at the bottom left.
    static Vector2 mousePosition();
    /// The mouse wheel's turn this frame, in notches: y > 0 away from the user (scroll up),
    /// x > 0 to the right. Zero when the wheel did not turn.
    static Vector2 mouseScrollDelta();

    static int touchCount();
    /// The touch at an index from 0 to touchCount() - 1 (a default touch outside that range).
    static Touch GetTouch(int index);
    static std::span<const Touch> touches();

    static bool GetGamepadButton(GamepadButton button);
    static bool GetGamepadButtonDown(GamepadButton button);
    static bool GetGamepadButtonUp(GamepadButton button);
    static float GetGamepadAxis(GamepadAxis axis);

    /// Actions: held while any of their sources is held; down (up) in the frame a source went
    /// down (the last one went up). An unknown name reads as not pressed.
    static bool GetAction(std::string_view name);
    static bool GetActionDown(std::string_view name);
    static bool GetActionUp(std::string_view name);
    /// Replaces the bindings (the default run bindings are in place from the start).
    static void SetBindings(std::vector<InputAction> actions);
    static const std::vector<InputAction>& bindings();
    /// Jump: Space, Up arrow, W, game-pad A (pressed). Crouch: Down arrow, S, game-pad B, d-pad
    /// down (held). Pause: P, Escape, game-pad Start (pressed).
    static std::vector<InputAction> DefaultRunBindings();
    /// An on-screen control holds (true) or lets go of (false) an action. Takes effect at once;
    /// several controls may hold the same action.
    static void SetVirtualAction(std::string_view name, bool held);

    /// Whether the window (or the app on a phone) has the player's attention. focusLost() and
    /// focusGained() are true during the frame in which it changed.
    static bool hasFocus();
    static bool focusLost();
    static bool focusGained();

    /// The pointer presses, moves and releases of this frame, in order.
    static std::span<const PointerInput> pointerInputs();

    // Injection: queued, handled at the start of the next frame like platform events.
    static void InjectKey(KeyCode key, bool down);
    static void InjectMouseButton(int button, bool down, Vector2 position);
    static void InjectMouseMove(Vector2 position);
    /// A turn of the mouse wheel, in notches (as mouseScrollDelta reports it).
    static void InjectMouseWheel(Vector2 delta);
    /// A finger: Began, Moved, Ended or Canceled (Stationary is implied between events).
    static void InjectTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void InjectGamepadButton(GamepadButton button, bool down);
    static void InjectGamepadAxis(GamepadAxis axis, float value);
    /// The window lost (false) or got back (true) the focus; the app went to the background.
    static void InjectFocus(bool focused);
    /// A tap: press and release at the same point within one frame.
    static void InjectClick(Vector2 position);

    // Used by the input module.
    /// Starts a frame: clears the edges, then applies the queued events in order.
    static void BeginFrame();
    /// Forgets all state, queued events and virtual holds; restores the default bindings.
    static void Reset();
    /// A finger's platform id to its small fingerId (allocating one on Began).
    static int FingerSlot(long long platformId, bool allocate);
    /// Frees a finger's slot once the finger is lifted.
    static void ReleaseFingerSlot(long long platformId);
};

} // namespace engine
