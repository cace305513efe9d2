#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {
class ParticleSystem;
}

/// Part of a hit effect's template: plays the effect on this object (with its child effects) each
/// time the object is put somewhere, so that an effect that is made once and only moved to each
/// new hit point shows at every hit. Checked after Update, before the effects are simulated.
class ParticlesPlayOnMove final : public engine::Component {
public:
    void Awake() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::ParticleSystem> _effect;
    std::uint32_t _seenChanges = 0;
};
