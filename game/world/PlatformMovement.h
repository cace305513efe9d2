#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class Transform;
}

/// A simple back-and-forth mover: childTransform goes at a steady speed between the local
/// positions of two marks.
class PlatformMovement final : public engine::Component {
public:
    engine::Vector3 posA;
    engine::Vector3 posB;
    engine::Vector3 nexPos;
    /// World units per second of game time.
    float speed = 2.0f;
    // Set on the template.
    engine::Ref<engine::Transform> childTransform;
    engine::Ref<engine::Transform> transformB;
    engine::Ref<engine::Transform> transformA;

    void Start() override;
    void Update() override;
};
