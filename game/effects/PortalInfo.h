#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace engine {
class Collider2D;
}

/// The listeners of a portal, invoked without arguments when something enters it.
class PortalEventTrigger : public engine::Event<> {};

/// A portal's trigger: whatever collider enters it invokes the portal's listeners.
class PortalInfo final : public engine::Component {
public:
    /// Set in the scene.
    PortalEventTrigger _playerTouchedPortal;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
