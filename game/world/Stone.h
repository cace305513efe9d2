#pragma once

#include "engine/core/Ref.h"
#include "game/world/MovingObstacle.h"

namespace engine {
class Animator;
}

/// A rolling stone: always moves over Time seconds, whatever its time and speed flags say, and
/// starts its rolling animation.
class Stone final : public MovingObstacle {
public:
    engine::Ref<engine::Animator> StoneAnimator;

    void StartMoving() override;
};
