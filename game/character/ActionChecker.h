#pragma once

#include "engine/core/Component.h"

/// Passes the tags of the camera action marks the hero runs through to the run controller.
class ActionChecker final : public engine::Component {
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
