/*
 * Polls the particle system on its own object each frame and destroys that object once nothing is
 * alive.
 */
#include "game/effects/ParticlesSelfDestroy.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"

void ParticlesSelfDestroy::Start() { ps = GetComponent<engine::ParticleSystem>(); }

void ParticlesSelfDestroy::Update() {
    if (ps && !ps->IsAlive(true))
        engine::Object::Destroy(&gameObject());
}
