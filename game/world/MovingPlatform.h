#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "game/world/IRecyclable.h"
#include "game/world/MovementType.h"
#include "game/world/ObsticleData.h"
#include "game/world/Platform.h"
#include "game/world/SpawnPointData.h"

#include <vector>

namespace engine {
class Collider2D;
class GameObject;
class Transform;
} // namespace engine

class CharacterState;
class Obstacle;
class SpawnPoint;

/// A platform whose moving part slides to a target once or back and forth, from the start or when
/// the hero's action trigger reaches its trigger, and carries the hero standing on it. The ferry
/// kind (StopPlayerMovement) stops the hero and carries him to the target at his own running speed.
class MovingPlatform : public Platform, public IRecyclable {
public:
    // Set on the template or by Rebuild.
    engine::Ref<engine::GameObject> PlatformObj;
    /// In PlatformObj's local coordinates.
    engine::Vector3 Target;
    float TimeForAnimation = 1.0f;
    MovementType MoveType = MovementType::OneTime;
    engine::Ref<engine::Collider2D> PlatformCollider;
    bool MoveOnStart = false;
    bool StopPlayerMovement = false;
    bool TurnOffCollisionCheck = false;
    // Authoring data, not read at run time.
    engine::Ref<engine::Transform> ObsticlesParent;
    engine::Ref<engine::Transform> SpawnPointsParent;
    engine::Vector2 TriggerPosition;
    engine::Ref<engine::Transform> Trigger;
    std::vector<SpawnPointData> SpawnPointsData;
    std::vector<ObsticleData> ObsticlesData;

    /// Starts the platform's move tween (available to the scene).
    void MoveTo();
    /// A sensor of the platform was entered by collisionObject; charState is the hero when the
    /// sensor found him.
    void PlatformTriggered(engine::GameObject& collisionObject, CharacterState* charState);
    /// The ferry reached its target: the hero runs on.
    void OnMoveComplete();

    void Rebuild(const PlatformDeserializedInfo& info, engine::Vector2 position) override;
    std::string GetSerializableData() const override;
    void SpawnPickUps() override;

    /// The platform's own spawn points and obstacles, which ride with it.
    void AddSpawnPoint(SpawnPoint& point);
    void AddObsticle(Obstacle& obstacle);
    const std::vector<engine::Ref<SpawnPoint>>& spawnPoints() const { return _spawnPoints; }
    const std::vector<engine::Ref<Obstacle>>& obsticles() const { return _obsticles; }
    CharacterState* characterState() const { return _characterState.get(); }

    void Start() override;
    void Recycle() override { _characterState = nullptr; }

private:
    engine::Routine MoveTowards();

    std::vector<engine::Ref<SpawnPoint>> _spawnPoints;
    std::vector<engine::Ref<Obstacle>> _obsticles;
    engine::Ref<CharacterState> _characterState;
};
