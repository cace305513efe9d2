#include "game/effects/ParticlesPlayOnMove.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Transform.h"

void ParticlesPlayOnMove::Awake() {
    _effect = GetComponent<engine::ParticleSystem>();
    _seenChanges = transform().changeCount();
}

void ParticlesPlayOnMove::LateUpdate() {
    const std::uint32_t changes = transform().changeCount();
    if (changes == _seenChanges)
        return;
    _seenChanges = changes;
    if (!_effect)
        return;
    // A new cycle from the new place, even if the last hit's particles are still flying.
    _effect->Stop(true, false);
    _effect->Play(true);
}
