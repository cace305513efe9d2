/*
 * Converts between world units and screen pixels for an orthographic view, and finds the main
 * camera. The view is worked out on each call from the object's position, the half height and the
 * screen size, so a resize needs no update here. Cameras enter a shared registry when constructed
 * and leave it when destroyed.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Screen.h"

#include <algorithm>

namespace engine {
namespace {

std::vector<Camera*>& Registry() {
    static std::vector<Camera*> all;
    return all;
}

} // namespace

Camera::Camera() {
    _registryIndex = Registry().size();
    Registry().push_back(this);
}

Camera::~Camera() {
    auto& all = Registry();
    // The last camera fills the gap and takes over its index: destroying A in [A, B, C] leaves [C,
    // B], with C at 0. Destroying the last one just writes it onto itself before the pop.
    all[_registryIndex] = all.back();
    all[_registryIndex]->_registryIndex = _registryIndex;
    all.pop_back();
}

// The lower limit keeps pixelsPerUnit from dividing by zero.
void Camera::SetOrthographicSize(float size) { _orthographicSize = std::max(size, 1e-4f); }

int Camera::pixelWidth() const { return Screen::width(); }
int Camera::pixelHeight() const { return Screen::height(); }

float Camera::aspect() const {
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

float Camera::pixelsPerUnit() const { return static_cast<float>(pixelHeight()) / (2.0f * _orthographicSize); }

Rect Camera::visibleWorldRect() const {
    const Vector3 p = transform().position();
    // Size 5 on a 1920 x 1080 screen shows 10 units by about 17.78, at 108 pixels per unit.
    const float h = 2.0f * _orthographicSize;
    const float w = h * aspect();
    return {p.x - w * 0.5f, p.y - h * 0.5f, w, h};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Rect view = visibleWorldRect();
    const float ppu = pixelsPerUnit();
    return {view.x + screen.x / ppu, view.y + screen.y / ppu, transform().position().z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Rect view = visibleWorldRect();
    const float ppu = pixelsPerUnit();
    return {(world.x - view.x) * ppu, (world.y - view.y) * ppu, world.z - transform().position().z};
}

Camera* Camera::main() {
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    for (Camera* c : Registry()) {
        if (!c->isActiveAndEnabled())
            continue;
        // Removal shuffles the registry, so the lowest instance ID decides, not the position in
        // the list.
        if (any == nullptr || c->GetInstanceID() < any->GetInstanceID())
            any = c;
        if (c->gameObject().CompareTag("MainCamera") &&
            (tagged == nullptr || c->GetInstanceID() < tagged->GetInstanceID()))
            tagged = c;
    }
    return tagged != nullptr ? tagged : any;
}

const std::vector<Camera*>& Camera::all() { return Registry(); }

} // namespace engine
