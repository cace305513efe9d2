/*
 * Turns primary-button presses into onTap when they fall inside a box around the object. Each
 * press is first offered to the interface, then converted to world units and compared with the
 * box.
 */
#include "game/menus/WorldTapArea.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"

#include <cmath>

bool WorldTapArea::Contains(engine::Vector2 screen) const {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr)
        return false;
    const engine::Vector3 w = camera->ScreenToWorldPoint({screen.x, screen.y, 10.0f});
    const engine::Vector3 p = transform().position();
    const engine::Vector3 s = transform().lossyScale();
    // Offset and size both follow the object's scale: at scale 2 the default box has its centre 1
    // unit above the position and reaches 1 unit to each side.
    const float cx = p.x + offset.x * s.x;
    const float cy = p.y + offset.y * s.y;
    // The absolute scale keeps a mirrored object tappable, as a negative half size would match no
    // point.
    return std::abs(w.x - cx) <= 0.5f * size.x * std::abs(s.x) &&
           std::abs(w.y - cy) <= 0.5f * size.y * std::abs(s.y);
}

void WorldTapArea::Update() {
    for (const engine::PointerInput& in : engine::Input::pointerInputs()) {
        if (in.type != engine::PointerInput::Type::Down || in.button != 0)
            continue;
        if (engine::EventSystem::RaycastTop(in.position) != nullptr)
            continue; // a control over the hero takes the press
        if (Contains(in.position))
            onTap.Invoke();
    }
}
