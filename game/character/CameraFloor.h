#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Transform;
}

/// Keeps the out-of-bounds floor (a wide solid box below the view) under the camera without moving
/// it every step: it takes the camera's height at every physics step, as a child of the camera
/// would, but follows sideways only once the camera has gone Slack units from it. A box that moved
/// with the camera had its physics body moved, and its broad-phase entry rebuilt, every step.
class CameraFloor final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::Transform> Camera;
    /// Where the floor sits relative to the camera (its centre).
    engine::Vector3 Offset;
    /// How far the camera may move sideways before the floor is centred under it again; the box
    /// must be wider than the view by twice this.
    float Slack = 10.0f;

    void Awake() override { Follow(); }
    void FixedUpdate() override { Follow(); }

private:
    void Follow();
};
