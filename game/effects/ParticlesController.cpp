/*
 * Plays the pick-up, obstacle, hit and boost effects at points in the world. Start fills three
 * pools; an event then takes a stopped effect from its pool, or a new copy when all are busy,
 * moves it and plays it. Hit effects skip the pools: one object for trees and one for other
 * obstacles are made on first use and moved from then on. A boost particle is flown by a routine,
 * which calls the caller's function once the flight ends.
 */
#include "game/effects/ParticlesController.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <utility>

using engine::ParticleSystem;
using engine::Vector2;

namespace {

/// A boost particle this close to the meter has arrived.
constexpr float kArriveDistance = 0.2f;

} // namespace

void ParticlesController::Awake() { Instance = this; }

void ParticlesController::Start() {
    // Built stopped: the bursts do not play on awake, so this draws no random numbers.
    Fill(_itemPickUpParticles, _itemPickUpParticle, _itemPickUpParticlesReserved);
    Fill(_obstacleDestroyParticles, _obstacleDestroyParticle, _obstacleDestroyParticlesReserved);
    Fill(_boostParticles, _boostParticle, _boostParticlesReserved);
}

void ParticlesController::Fill(ParticleList& pool, const engine::Prefab& prefab, int count) {
    if (!prefab.build)
        return;
    // Room for twice the count lets the pool grow during play without reallocating until that is
    // used up. A negative count becomes 0 first, as the cast would turn it into a huge size.
    pool.reserve(static_cast<std::size_t>(std::max(count, 0)) * 2);
    while (static_cast<int>(pool.size()) < count) {
        ParticleSystem* made = Create(prefab);
        // Create has already logged the failure, so filling ends here with one warning and no null
        // in the pool.
        if (made == nullptr)
            return;
        pool.emplace_back(made);
    }
}

void ParticlesController::OnDestroy() {
    // A later controller may have put itself in Instance, and destroying the older one must not
    // clear that.
    if (Instance.get() == this)
        Instance.reset();
}

ParticleSystem* ParticlesController::GetFreeParticle(const ParticleList& particleCollection) {
    for (const auto& p : particleCollection)
        if (p && !p->IsAlive(true))
            return p.get();
    return nullptr;
}

ParticleSystem* ParticlesController::Create(const engine::Prefab& prefab) {
    if (!prefab.build) {
        engine::Log::Warning("ParticlesController: the effect template \"" + prefab.name + "\" is not set");
        return nullptr;
    }
    engine::GameObject* go = engine::Resources::Instantiate(prefab, _particlesContainer.get());
    ParticleSystem* effect = go != nullptr ? go->GetComponent<ParticleSystem>() : nullptr;
    if (effect == nullptr) {
        engine::Log::Warning("ParticlesController: the effect template \"" + prefab.name +
                             "\" made no particle effect on its root");
        // Without its effect the copy is of no use, and it would otherwise stay under the
        // container.
        if (go != nullptr)
            engine::Object::Destroy(go);
    }
    return effect;
}

// Nothing marks the returned effect as taken: it counts as free until it plays, so callers start
// it before the next take from the same pool.
ParticleSystem* ParticlesController::TakeFromPool(ParticleList& pool, const engine::Prefab& prefab) {
    if (ParticleSystem* free = GetFreeParticle(pool))
        return free;
    ParticleSystem* made = Create(prefab);
    if (made != nullptr)
        pool.emplace_back(made);
    return made;
}

void ParticlesController::MoveTo(ParticleSystem& effect, Vector2 point) {
    engine::Transform& t = effect.transform();
    // Only x and y change; the effect keeps its own z.
    t.SetPosition({point.x, point.y, t.position().z});
}

void ParticlesController::SetPickUpParticlesColor(PickUpValue type, ParticleSystem& particle,
                                                  engine::Color minColor, engine::Color maxcolor) {
    switch (type) {
    case PickUpValue::SmallValue:
    case PickUpValue::MediumValue:
    case PickUpValue::LargeValue:
    case PickUpValue::HugeValue:
    case PickUpValue::CoinValue:
        particle.startColor = engine::MinMaxColor(minColor, maxcolor);
        break;
    case PickUpValue::BoostValue:
    case PickUpValue::MagnetValue:
    case PickUpValue::ShieldValue:
        break;
    }
}

void ParticlesController::ItemPicked(Vector2 spawnPosition, PickUpValue type, engine::Color minColor,
                                     engine::Color maxColor) {
    ParticleSystem* burst = TakeFromPool(_itemPickUpParticles, _itemPickUpParticle);
    if (burst == nullptr)
        return;
    // Colour and place are set before Play, so that the first particles already have both.
    SetPickUpParticlesColor(type, *burst, minColor, maxColor);
    MoveTo(*burst, spawnPosition);
    burst->Play(true);
}

void ParticlesController::ObstacleDestroyed(Vector2 spawnPoint) {
    ParticleSystem* burst = TakeFromPool(_obstacleDestroyParticles, _obstacleDestroyParticle);
    if (burst == nullptr)
        return;
    // The burst is offset from the given point: (3, 2) gives (4, 2.5).
    MoveTo(*burst, spawnPoint + Vector2{1.0f, 0.5f});
    burst->Play(true);
}

void ParticlesController::PlayerHitted(ObstacleType type, Vector2 hitPoint) {
    const bool tree = type == ObstacleType::TreeObstacle;
    // A reference to the member, so that the effect made below is kept for the next hit.
    engine::Ref<ParticleSystem>& effect = tree ? _treeOstacleHit : _obstacleHit;
    if (!effect)
        effect = Create(tree ? _treeObstacleHitParticle : _obstacleHitParticle);
    // Not restarted here: the hit templates play by themselves whenever they are moved.
    if (effect)
        MoveTo(*effect, hitPoint);
}

void ParticlesController::StartBoostParticleMove(Vector2 characterPosition, std::function<void()> callBack,
                                                 float meterChange) {
    StartRoutine(BoostPicked(characterPosition, std::move(callBack), meterChange));
}

// The parameters are taken by value because the routine outlives the call that starts it.
engine::Routine ParticlesController::BoostPicked(Vector2 characterPosition, std::function<void()> callBack,
                                                 float meterChange) {
    (void)meterChange;
    // Held as a Ref, since the effect may be destroyed while the routine waits; the loop tests it
    // again each frame.
    engine::Ref<ParticleSystem> particle = TakeFromPool(_boostParticles, _boostParticle);
    if (particle) {
        MoveTo(*particle, characterPosition);
        particle->Play(true);
    }
    // The flight runs in real time, so that it also ends while the game is slowed or paused.
    while (particle && _boostMeterPosition) {
        const Vector2 target = _boostMeterPosition();
        const engine::Vector3 at = particle->transform().position();
        const Vector2 pos{at.x, at.y};
        const Vector2 toTarget = target - pos;
        const float distance = toTarget.magnitude();
        if (distance <= kArriveDistance)
            break;
        const float step = _boostParticleSpeed * engine::Time::unscaledDeltaTime();
        // Landing on the target when the step would reach it prevents overshooting. At speed 15
        // and a 0.02 s frame the step is 0.3: from 3 units away the particle covers a tenth of the
        // way, from 0.25 it lands, and the next pass ends the loop.
        MoveTo(*particle, step >= distance ? target : pos + toTarget * (step / distance));
        co_await engine::NextFrame{};
    }
    if (particle)
        particle->Stop(true);
    // Reached also when no particle could be made, it was destroyed in flight or there is no
    // meter, so the caller still gets its call.
    if (callBack)
        callBack();
}
