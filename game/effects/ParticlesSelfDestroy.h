#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class ParticleSystem;
}

/// Removes a one-shot effect's object once the effect has finished: no particles left and not
/// emitting (its child effects included).
class ParticlesSelfDestroy final : public engine::Component {
public:
    /// The effect on this object, taken when the component first runs.
    engine::Ref<engine::ParticleSystem> ps;

    void Start() override;
    void Update() override;
};
