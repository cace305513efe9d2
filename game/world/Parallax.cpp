/*
 * Shifts a row of child pieces by a fraction of the camera's sideways movement each frame and
 * recycles the leftmost piece to the right end. Start has to run first: it finds the camera and
 * fills the ring of pieces that LateUpdate and ScrollRight index.
 */
#include "game/world/Parallax.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

void Parallax::Start() {
    if (engine::Camera* camera = engine::Camera::main())
        cameraTransform = &camera->transform();
    layers.clear();
    for (int i = 0; i < transform().childCount(); ++i)
        layers.emplace_back(transform().GetChild(i));
    _leftIndex = 0;
    _rightIndex = static_cast<int>(layers.size()) - 1;
}

void Parallax::LateUpdate() {
    if (!cameraTransform || layers.empty())
        return;
    const float cameraX = cameraTransform->position().x;
    transform().Translate({(cameraX - lastCameraX) * parallasxSpeed, 0.0f, 0.0f});
    lastCameraX = cameraX;
    const engine::Transform* right = layers[static_cast<std::size_t>(_rightIndex)].get();
    if (right != nullptr && cameraX > right->position().x - viewZone)
        ScrollRight();
}

void Parallax::ScrollRight() {
    engine::Transform* left = layers[static_cast<std::size_t>(_leftIndex)].get();
    const engine::Transform* right = layers[static_cast<std::size_t>(_rightIndex)].get();
    if (left == nullptr || right == nullptr)
        return;
    const engine::Vector3 p = left->position();
    left->SetPosition({right->position().x + backgroundSize, p.y, p.z});
    // The moved piece is now the rightmost and its successor the leftmost: with three pieces, left
    // 0 and right 2 become left 1 and right 0.
    _rightIndex = _leftIndex;
    _leftIndex = (_leftIndex + 1) % static_cast<int>(layers.size());
}
