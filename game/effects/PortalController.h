#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PortalInfo;

/// A pair of portals: the hero who touches the entry one comes out of the exit one.
class PortalController final : public engine::Component {
public:
    // Set in the scene: the entry and the exit portal.
    engine::Ref<PortalInfo> _portalA;
    engine::Ref<PortalInfo> _portalB;
    /// How many times it has taken the hero through (the pattern checker asks).
    int rides = 0;

    /// Puts the object tagged "Player" at the exit portal (its depth is kept). Bound in the scene
    /// as a listener of the entry portal.
    void PortalPlayer();
};
