#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class SwingObstacle;

/// A swinging obstacle's trigger: anything entering it starts the swing.
class SwingObstacleTrigger final : public engine::Component {
public:
    engine::Ref<SwingObstacle> Parent;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
