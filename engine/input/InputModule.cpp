/*
 * Drains SDL's event queue once per frame and turns what it finds into Input's queued events,
 * converting keys, buttons, axes and top-down window coordinates to the engine's own forms. Init
 * must succeed before PollEvents does anything. PollEvents handles controller connections itself,
 * because they change the list of open controllers, and hands other events to the stateless
 * Translate. It then calls Input::BeginFrame, which applies the queue. Shutdown closes the
 * controllers before stopping SDL's subsystems and resetting Input.
 */
#include "engine/input/InputModule.h"

#include "engine/core/Application.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"

#include <SDL2/SDL.h>
#include <algorithm>

namespace engine {
namespace {

// The ranges map by offset, so KeyCode must keep A to Z, Alpha0 to Alpha9 and F1 to F12 contiguous
// and in order: SDLK_d is SDLK_a + 3 and becomes KeyCode::A + 3, which is D. A key without a
// mapping gives None, which Translate drops.
KeyCode ToKeyCode(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
    case SDLK_SPACE:
        return KeyCode::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return KeyCode::Return;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        return KeyCode::Escape; // the phone's back button
    case SDLK_BACKSPACE:
        return KeyCode::Backspace;
    case SDLK_TAB:
        return KeyCode::Tab;
    case SDLK_UP:
        return KeyCode::UpArrow;
    case SDLK_DOWN:
        return KeyCode::DownArrow;
    case SDLK_LEFT:
        return KeyCode::LeftArrow;
    case SDLK_RIGHT:
        return KeyCode::RightArrow;
    case SDLK_LSHIFT:
        return KeyCode::LeftShift;
    case SDLK_RSHIFT:
        return KeyCode::RightShift;
    case SDLK_LCTRL:
        return KeyCode::LeftControl;
    case SDLK_RCTRL:
        return KeyCode::RightControl;
    case SDLK_LALT:
        return KeyCode::LeftAlt;
    case SDLK_RALT:
        return KeyCode::RightAlt;
    default:
        return KeyCode::None;
    }
}

// Writes out only when it returns true; the caller passes an uninitialised variable and must not
// read it after false.
bool ToButton(Uint8 b, GamepadButton& out) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        out = GamepadButton::A;
        return true;
    case SDL_CONTROLLER_BUTTON_B:
        out = GamepadButton::B;
        return true;
    case SDL_CONTROLLER_BUTTON_X:
        out = GamepadButton::X;
        return true;
    case SDL_CONTROLLER_BUTTON_Y:
        out = GamepadButton::Y;
        return true;
    case SDL_CONTROLLER_BUTTON_BACK:
        out = GamepadButton::Back;
        return true;
    case SDL_CONTROLLER_BUTTON_GUIDE:
        out = GamepadButton::Guide;
        return true;
    case SDL_CONTROLLER_BUTTON_START:
        out = GamepadButton::Start;
        return true;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
        out = GamepadButton::LeftStick;
        return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
        out = GamepadButton::RightStick;
        return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        out = GamepadButton::LeftShoulder;
        return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        out = GamepadButton::RightShoulder;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        out = GamepadButton::DPadUp;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        out = GamepadButton::DPadDown;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        out = GamepadButton::DPadLeft;
        return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        out = GamepadButton::DPadRight;
        return true;
    default:
        return false;
    }
}

/// The height of the window an event belongs to, for turning top-down y into bottom-up y.
int WindowHeight(Uint32 windowId) {
    // An event may carry no window id, or that of a window already gone, so the window under the
    // mouse and then the one with keyboard focus stand in. Without any window the height is 0.
    SDL_Window* w = windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr;
    if (w == nullptr)
        w = SDL_GetMouseFocus();
    if (w == nullptr)
        w = SDL_GetKeyboardFocus();
    int width = 0, height = 0;
    if (w != nullptr)
        SDL_GetWindowSize(w, &width, &height);
    return height;
}

// In a window 600 high, SDL's y of 100 from the top becomes 500 from the bottom.
Vector2 WindowPoint(Uint32 windowId, int x, int y) {
    return {static_cast<float>(x), static_cast<float>(WindowHeight(windowId) - y)};
}

// SDL gives finger positions as fractions of the window, so both sides are needed here: (0.25,
// 0.25) in an 800 by 600 window becomes (200, 450). Without a window the point is (0, 0).
Vector2 TouchPoint(Uint32 windowId, float nx, float ny) {
    SDL_Window* w = windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr;
    if (w == nullptr)
        w = SDL_GetKeyboardFocus();
    int width = 0, height = 0;
    if (w != nullptr)
        SDL_GetWindowSize(w, &width, &height);
    return {nx * static_cast<float>(width), (1.0f - ny) * static_cast<float>(height)};
}

} // namespace

// Covers an owner that never called Shutdown; after an explicit call this one returns at once.
InputModule::~InputModule() { Shutdown(); }

Status InputModule::Init(const AppOptions& options) {
    Input::Reset();
    // Kept in a member because Shutdown must quit the same subsystems that were started here.
    _subsystems = SDL_INIT_EVENTS | (options.headless ? 0u : SDL_INIT_GAMECONTROLLER);
    if (SDL_InitSubSystem(_subsystems) != 0) {
        // Copied before the retry, since another failing SDL call would replace the error text.
        const std::string why = SDL_GetError();
        // A failure to start controllers is not fatal: the retry asks for events alone, and only
        // its failure fails Init.
        _subsystems = SDL_INIT_EVENTS;
        if (SDL_InitSubSystem(_subsystems) != 0)
            return Status::Fail("cannot start SDL's event handling (" + why + ")");
        Log::Warning("input: game controllers are unavailable (" + why + ")");
    }
    // Touches are handled as touches; the mouse copies SDL makes of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // Set last, so that after a failed Init both PollEvents and Shutdown do nothing.
    _started = true;
    return Status::Ok();
}

void InputModule::Translate(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
        Application::Quit(0);
        break;
    case SDL_WINDOWEVENT:
        // Minimizing counts as losing focus, so one minimize can queue the loss twice when SDL
        // reports both events.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
            Input::InjectFocus(false);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            Input::InjectFocus(true);
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        Input::InjectFocus(false);
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        Input::InjectFocus(true);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The system's auto-repeat is dropped; otherwise a held key would queue a new press for
        // each repeat.
        if (e.key.repeat == 0) {
            const KeyCode k = ToKeyCode(e.key.keysym.sym);
            if (k != KeyCode::None)
                Input::InjectKey(k, e.type == SDL_KEYDOWN);
        }
        break;
    case SDL_MOUSEMOTION:
        // Backs up the hint set in Init: a mouse event made from a touch is ignored here even if
        // SDL still sends one.
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            Input::InjectMouseMove(WindowPoint(e.motion.windowID, e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;
        // Extra buttons, such as the side ones, become -1 and are dropped.
        const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                           : e.button.button == SDL_BUTTON_RIGHT  ? 1
                           : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                  : -1;
        if (button >= 0)
            Input::InjectMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN,
                                     WindowPoint(e.button.windowID, e.button.x, e.button.y));
        break;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID) {
            // With reversed ("natural") scrolling SDL flips the signs, so they are flipped back: a
            // reported y of -1 becomes 1.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            Input::InjectMouseWheel(
                {static_cast<float>(e.wheel.x) * flip, static_cast<float>(e.wheel.y) * flip});
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const long long id = static_cast<long long>(e.tfinger.fingerId);
        // Only a press may allocate a slot. A move or release of a finger that has none is dropped
        // by the check below.
        const int slot = Input::FingerSlot(id, e.type == SDL_FINGERDOWN);
        if (slot < 0)
            break;
        const TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began
                                 : e.type == SDL_FINGERUP ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
        Input::InjectTouch(slot, phase, TouchPoint(e.tfinger.windowID, e.tfinger.x, e.tfinger.y));
        // Comes after the queued event has taken its slot number, as the lookup above needs the
        // mapping to still exist.
        if (phase == TouchPhase::Ended)
            Input::ReleaseFingerSlot(id);
        break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        GamepadButton b;
        if (ToButton(e.cbutton.button, b))
            Input::InjectGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        // SDL's 16-bit reading is scaled so that 32767 becomes 1; 16384 becomes about 0.5.
        const float v = static_cast<float>(e.caxis.value) / 32767.0f;
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            Input::InjectGamepadAxis(GamepadAxis::LeftX, v);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            // SDL's stick y grows downwards while GamepadAxis has y up, hence the sign change: a
            // stick pushed up to -32767 is passed on as 1. Triggers start at 0 and keep their
            // sign.
            Input::InjectGamepadAxis(GamepadAxis::LeftY, -v);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            Input::InjectGamepadAxis(GamepadAxis::RightX, v);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            Input::InjectGamepadAxis(GamepadAxis::RightY, -v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            Input::InjectGamepadAxis(GamepadAxis::LeftTrigger, v);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            Input::InjectGamepadAxis(GamepadAxis::RightTrigger, v);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void InputModule::PollEvents() {
    if (!_started)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (e.type == SDL_CONTROLLERDEVICEADDED) {
            // SDL sends button and axis events only for controllers that have been opened. In this
            // event "which" is a device index, while in the removal event it is an instance id, so
            // the two need different calls.
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) {
                _controllers.push_back(c);
                Log::Info(std::string("input: game controller connected: ") + SDL_GameControllerName(c));
            }
            continue;
        }
        if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
            SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which);
            if (c != nullptr) {
                // Taken off the list before closing, or Shutdown would close the same controller
                // again.
                std::erase(_controllers, static_cast<void*>(c));
                SDL_GameControllerClose(c);
            }
            continue;
        }
        Translate(e);
    }
    // Runs even when no event arrived, because it also clears last frame's "Down" and "Up" edges.
    // It must follow the loop for this frame's events to count in this frame.
    Input::BeginFrame();
}

void InputModule::Shutdown() {
    if (!_started)
        return;
    // Controllers are closed while their subsystem is still running.
    for (void* c : _controllers)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    _controllers.clear();
    SDL_QuitSubSystem(_subsystems);
    _started = false;
    Input::Reset();
}

} // namespace engine
