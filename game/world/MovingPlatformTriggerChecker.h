#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

/// A trigger over a moving platform: whatever enters it (through the collider's parent object)
/// rides as a child of Parent and is let go when it leaves, unless the hero is stopped or the
/// leaving collider is his upper body.
class MovingPlatformTriggerChecker final : public engine::Component {
public:
    engine::Ref<engine::Transform> Parent;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;
};
