#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

namespace engine {
class GameObject;
}

/// Keeps the hero on the intro truck's deck until the run starts; then he drops off and runs.
class TruckRider final : public engine::Component {
public:
    engine::Ref<engine::GameObject> truck; // set in the scene
    engine::Vector3 seat{-0.85f, 0.98f, 0.0f};

    void LateUpdate() override;
};
