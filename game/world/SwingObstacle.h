#pragma once

#include "game/world/Obstacle.h"

/// A hanging obstacle that starts to swing (its animator) when something enters its trigger.
class SwingObstacle final : public Obstacle {
public:
    void StartSwinging();
};
