#pragma once

#include "engine/input/Input.h"
#include "engine/render/Rect.h"
#include "engine/ui/PointerEventData.h"

#include <functional>
#include <span>
#include <vector>

namespace engine {

class Graphic;

/// Turns the frame's pointer input into pointer events on interface objects. Hit-testing looks
/// at every raycast-target graphic on enabled canvases (not under a CanvasGroup that blocks
/// raycasts, and inside any RectMask2D above it) and takes the topmost: the highest canvas
/// layer, then the last drawn. Order per pointer: down (on press), then while pressed either
/// drag (begin drag once it moves dragThreshold pixels, drag, end drag at release) or nothing,
/// up at release, and click if the release is over the object that took the press and no drag
/// began. A press that leaves its object and is released elsewhere does not
/// click. Main thread only.
class EventSystem {
public:
    /// Distance in pixels a pressed pointer must move before a drag begins (default 10).
    static float dragThreshold();
    static void SetDragThreshold(float pixels);

    /// Handles pointer input in order (the interface module passes Input::pointerInputs()).
    static void Process(std::span<const PointerInput> inputs);
    /// The topmost raycast-target graphic's object at a screen point, or nullptr.
    static GameObject* RaycastTop(Vector2 screen);
    /// Whether a pointer is over an interface object (to keep taps on buttons out of the game).
    static bool IsPointerOverGameObject(int pointerId = -1);
    /// Forgets every pointer (scene changes, tests).
    static void Reset();

    /// The interface module lists the drawable graphics in drawing order, when a pointer event
    /// or RaycastTop needs them: the list is marked stale every frame and rebuilt on demand.
    struct HitEntry {
        Graphic* graphic;
        Rect clip;
        bool clipped;
    };
    static std::vector<HitEntry>& hitList();
    /// What rebuilds the list (the interface module sets it; empty: the list is used as it is).
    static void SetHitListBuilder(std::function<void()> build);
    static void MarkHitListStale();
};

} // namespace engine
