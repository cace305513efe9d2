/*
 * Builds particle effect templates in code, each a name paired with a function that makes a fresh
 * object under the parent it is given. The four one-shot effects start from AddBurst, which sets
 * the timing, the particle limit and the sorting order, and then fill in motion, size and colour;
 * the looping boost trail sets up its own system. The bursts do not play on creation: the two hit
 * effects rely on ParticlesPlayOnMove, and the other two wait for their user to play them.
 */
#include "game/scenes/EffectPrefabs.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/effects/ParticlesPlayOnMove.h"

using namespace engine;

namespace {

/// Above the track, the pick-ups and the hero (20), below the shield and boost bubbles.
constexpr int kEffectOrder = 30;

// Each effect draws its particles at one size: the software renderer keeps one resampled picture
// per drawn size, so a single size is made once and reused by every later burst.
constexpr const char* kSparkle = "art/effects/particle_sparkle.svg";
constexpr const char* kLeaf = "art/effects/particle_leaf.svg";
constexpr const char* kPuff = "art/effects/particle_puff.svg";

/// A one-shot effect: one burst at the start of a cycle of `duration`, none while it waits.
ParticleSystem* AddBurst(GameObject& go, int count, float duration) {
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->duration = duration;
    ps->looping = false;
    ps->playOnAwake = false;
    // The limit is the size of one burst, so both follow from count. Callers pass a duration no
    // shorter than their longest lifetime, such as 0.5 against 0.45 for the pick-up, which means
    // the last particle is gone by the end of the cycle.
    ps->maxParticles = count;
    ps->bursts = {ParticleBurst{0.0f, count}};
    ps->SetSortingOrder(kEffectOrder);
    return ps;
}

GameObject* Root(const char* name, Transform* parent) { return GameObject::Create(name, parent); }

} // namespace

Prefab MakeItemPickUpParticle() {
    return {"ItemPickUpParticle", [](Transform* parent) {
                GameObject* go = Root("ItemPickUpParticle", parent);
                ParticleSystem* ps = AddBurst(*go, 14, 0.5f);
                ps->sprite = kSparkle;
                ps->shape = ParticleShape::Circle;
                ps->shapeRadius = 0.15f;
                ps->startSpeed = MinMaxFloat(1.5f, 3.5f);
                ps->startLifetime = MinMaxFloat(0.25f, 0.45f);
                // One value and not a range, so that all the particles are drawn at the same size
                // and share one resampled picture. Variety comes from speed and lifetime instead.
                ps->startSize = MinMaxFloat(0.26f);
                ps->startColor = MinMaxColor(Color::white());
                return go;
            }};
}

Prefab MakeObstacleDestroyParticle() {
    return {"ObstacleDestroyParticle", [](Transform* parent) {
                GameObject* go = Root("ObstacleDestroyParticle", parent);
                ParticleSystem* puffs = AddBurst(*go, 10, 0.8f);
                puffs->sprite = kPuff;
                puffs->shapeRadius = 0.4f;
                puffs->startSpeed = MinMaxFloat(0.6f, 1.6f);
                puffs->startLifetime = MinMaxFloat(0.4f, 0.7f);
                puffs->startSize = MinMaxFloat(0.7f);
                puffs->startColor =
                    MinMaxColor(Color::FromBytes(170, 165, 175), Color::FromBytes(235, 232, 238));
                // Debris thrown up out of the puff, falling back down.
                GameObject* bits = GameObject::Create("Debris", &go->transform());
                // The debris has a system of its own because its shape, colour and gravity differ
                // from those of the puffs. It sits on a child, so it moves with the root, and like
                // the puffs it waits to be played.
                ParticleSystem* debris = AddBurst(*bits, 8, 0.8f);
                debris->shape = ParticleShape::Cone;
                // 90 degrees aims the cone straight up, and the gravity modifier of 1 then brings
                // the bits down again. The tree's leaves use the same aim with 0.15 and sink far
                // more slowly.
                debris->coneDirection = 90.0f;
                debris->coneAngle = 50.0f;
                debris->shapeRadius = 0.3f;
                debris->startSpeed = MinMaxFloat(3.0f, 5.5f);
                debris->startLifetime = MinMaxFloat(0.5f, 0.8f);
                debris->startSize = MinMaxFloat(0.14f);
                debris->startColor =
                    MinMaxColor(Color::FromBytes(60, 52, 70), Color::FromBytes(110, 100, 120));
                debris->gravityModifier = 1.0f;
                debris->SetSortingOrder(kEffectOrder + 1);
                return go;
            }};
}

Prefab MakeTreeObstacleHitParticle() {
    return {"TreeObstacleHitParticle", [](Transform* parent) {
                GameObject* go = Root("TreeObstacleHitParticle", parent);
                ParticleSystem* leaves = AddBurst(*go, 12, 1.0f);
                leaves->sprite = kLeaf;
                leaves->shape = ParticleShape::Cone;
                leaves->coneDirection = 90.0f;
                leaves->coneAngle = 70.0f;
                leaves->shapeRadius = 0.5f;
                leaves->startSpeed = MinMaxFloat(1.0f, 2.5f);
                leaves->startLifetime = MinMaxFloat(0.7f, 1.0f);
                leaves->startSize = MinMaxFloat(0.28f);
                leaves->gravityModifier = 0.15f; // they drift down
                go->AddComponent<ParticlesPlayOnMove>();
                return go;
            }};
}

Prefab MakeObstacleHitParticle() {
    return {"ObstacleHitParticle", [](Transform* parent) {
                GameObject* go = Root("ObstacleHitParticle", parent);
                ParticleSystem* puff = AddBurst(*go, 3, 0.6f);
                puff->sprite = kPuff;
                puff->shapeRadius = 0.15f;
                puff->startSpeed = MinMaxFloat(0.2f, 0.6f);
                puff->startLifetime = MinMaxFloat(0.3f, 0.45f);
                puff->startSize = MinMaxFloat(0.75f);
                GameObject* starsObject = GameObject::Create("Stars", &go->transform());
                // The stars fly out past the puff: after 0.3 s the slowest star has gone 0.6
                // units, while the fastest puff particle has gone 0.18.
                ParticleSystem* stars = AddBurst(*starsObject, 8, 0.6f);
                stars->sprite = kSparkle;
                stars->shapeRadius = 0.2f;
                stars->startSpeed = MinMaxFloat(2.0f, 3.5f);
                stars->startLifetime = MinMaxFloat(0.35f, 0.55f);
                stars->startSize = MinMaxFloat(0.3f);
                stars->startColor =
                    MinMaxColor(Color::FromBytes(255, 214, 64), Color::FromBytes(255, 248, 170));
                stars->SetSortingOrder(kEffectOrder + 1);
                // This goes on the root because the root is the object that gets moved; the stars,
                // being on a child, travel along with it.
                go->AddComponent<ParticlesPlayOnMove>();
                return go;
            }};
}

Prefab MakeBoostParticle() {
    return {"BoostParticle", [](Transform* parent) {
                GameObject* go = Root("BoostParticle", parent);
                // Not made with AddBurst, as this one emits steadily and repeats; playOnAwake is
                // left at the component's default.
                auto* ps = go->AddComponent<ParticleSystem>();
                ps->looping = true;
                ps->duration = 1.0f;
                // At 40 a second and at most 0.4 s each, no more than about 16 sparks are alive at
                // once, well under the limit of 30. Above 75 a second the limit could start to
                // hold sparks back.
                ps->rateOverTime = 40.0f;
                ps->maxParticles = 30;
                ps->sprite = kSparkle;
                ps->shapeRadius = 0.1f;
                ps->startSpeed = MinMaxFloat(0.1f, 0.5f);
                ps->startLifetime = MinMaxFloat(0.25f, 0.4f);
                ps->startSize = MinMaxFloat(0.22f);
                ps->startColor = MinMaxColor(Color::FromBytes(255, 150, 40), Color::FromBytes(255, 230, 90));
                ps->useUnscaledTime = true; // it flies while the game is paused or slowed
                ps->SetSortingOrder(kEffectOrder + 2);
                return go;
            }};
}
