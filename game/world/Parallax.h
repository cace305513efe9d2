#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Transform;
}

/// A row of background pieces (its children, laid out backgroundSize apart) that follows a
/// fraction of the camera's movement and moves the piece that fell behind to the front, so a
/// fixed set of pieces covers an endless run.
class Parallax final : public engine::Component {
public:
    static constexpr float ParallaxDistance = 1.0f;

    // Scene data.
    float backgroundSize = 24.0f; // width of one piece
    float parallasxSpeed = 0.5f;  // 0: fixed in the world, 1: moves with the camera
    float viewZone = 10.0f;       // how close the camera may come to the rightmost piece

    int leftIndex() const { return _leftIndex; }
    int rightIndex() const { return _rightIndex; }

    void Start() override;
    void LateUpdate() override;

private:
    void ScrollRight();

    engine::Ref<engine::Transform> cameraTransform;
    std::vector<engine::Ref<engine::Transform>> layers;
    int _leftIndex = 0;
    int _rightIndex = 0;
    float lastCameraX = 0.0f;
};
