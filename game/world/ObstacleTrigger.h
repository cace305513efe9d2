#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class MovingObstacle;

/// A moving obstacle's trigger: every entry of the hero's action trigger starts the obstacle's
/// move (again), unless the obstacle moves on its own from the start.
class ObstacleTrigger final : public engine::Component {
public:
    engine::Ref<MovingObstacle> Target;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
