#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "game/pickups/PickUpValue.h"
#include "game/world/ObstacleType.h"

#include <functional>
#include <vector>

namespace engine {
class ParticleSystem;
class Transform;
} // namespace engine

class UIController;

/// Plays the run's feedback effects: the burst where a pick-up is eaten (coloured per pick-up),
/// the burst where an obstacle is destroyed, the hit effect where the hero hits an obstacle and
/// the boost particle that flies to the boost meter. Bursts are pooled: a stopped one is reused,
/// otherwise a new copy of the template is made under the container; the pools never shrink.
class ParticlesController final : public engine::Component {
public:
    /// The last controller created (empty once it is destroyed).
    static inline engine::Ref<ParticlesController> Instance;

    // Set in the scene.
    engine::Ref<UIController> _uiController;
    /// The parent of every effect this controller makes.
    engine::Ref<engine::Transform> _particlesContainer;
    // Effect templates: each builds an object whose root carries the effect.
    engine::Prefab _itemPickUpParticle;
    engine::Prefab _obstacleDestroyParticle;
    engine::Prefab _boostParticle;
    engine::Prefab _treeObstacleHitParticle;
    engine::Prefab _obstacleHitParticle;
    /// Copies of each burst built when the scene starts, before the run needs them: enough for
    /// the bursts that play at once in a busy stretch (a run with the reference autopilot had at
    /// most 6 pick-up bursts, 2 obstacle bursts and 2 boost particles alive), so that playing one
    /// builds nothing. More are still made when all are busy.
    int _itemPickUpParticlesReserved = 0;
    int _obstacleDestroyParticlesReserved = 0;
    int _boostParticlesReserved = 0;
    /// The boost particle's flight speed, in units per (real) second.
    float _boostParticleSpeed = 15.0f;
    /// Where the boost meter is now, in world units (read anew every frame of a flight). Empty:
    /// there is no meter, and a boost particle arrives at once.
    std::function<engine::Vector2()> _boostMeterPosition;

    using ParticleList = std::vector<engine::Ref<engine::ParticleSystem>>;

    void ItemPicked(engine::Vector2 spawnPosition, PickUpValue type, engine::Color minColor,
                    engine::Color maxColor);
    void ObstacleDestroyed(engine::Vector2 spawnPoint);
    /// Moves the hit effect of that kind of obstacle (made on first use) to the hit point.
    void PlayerHitted(ObstacleType type, engine::Vector2 hitPoint);
    /// Flies a boost particle from the hero to the boost meter and calls callBack on arrival.
    /// meterChange is carried along and not used.
    void StartBoostParticleMove(engine::Vector2 characterPosition, std::function<void()> callBack,
                                float meterChange);

    /// The first effect of the list that has stopped (no particles left, not emitting), or null.
    static engine::ParticleSystem* GetFreeParticle(const ParticleList& particleCollection);
    /// The value's start colour: a random colour between the two for the crackers and the coin;
    /// the power-ups keep whatever start colour the burst had.
    static void SetPickUpParticlesColor(PickUpValue type, engine::ParticleSystem& particle,
                                        engine::Color minColor, engine::Color maxcolor);

    // Read by tests and the run report.
    const ParticleList& itemPickUpParticles() const { return _itemPickUpParticles; }
    const ParticleList& obstacleDestroyParticles() const { return _obstacleDestroyParticles; }
    const ParticleList& boostParticles() const { return _boostParticles; }
    engine::ParticleSystem* treeObstacleHit() const { return _treeOstacleHit.get(); }
    engine::ParticleSystem* obstacleHit() const { return _obstacleHit.get(); }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine BoostPicked(engine::Vector2 characterPosition, std::function<void()> callBack,
                                float meterChange);
    /// A free effect of the pool, or a new copy of the template added to it; null if the template
    /// made nothing with an effect on its root.
    engine::ParticleSystem* TakeFromPool(ParticleList& pool, const engine::Prefab& prefab);
    engine::ParticleSystem* Create(const engine::Prefab& prefab);
    static void MoveTo(engine::ParticleSystem& effect, engine::Vector2 point);
    /// Adds stopped copies of the template to the pool until it holds `count`.
    void Fill(ParticleList& pool, const engine::Prefab& prefab, int count);

    ParticleList _itemPickUpParticles;
    ParticleList _obstacleDestroyParticles;
    ParticleList _boostParticles;
    engine::Ref<engine::ParticleSystem> _treeOstacleHit;
    engine::Ref<engine::ParticleSystem> _obstacleHit;
};
