#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

/// Bobs its object back and forth without end between where it starts and the world position
/// of a mark, unless it is static.
class ObjectPingPong final : public engine::Component {
public:
    engine::Ref<engine::Transform> targetPos;
    /// Seconds of game time for one way.
    float Time = 1.0f;
    bool IsStatic = false;

    void StartMoving();

    void Start() override;
};
