#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "game/world/MovementType.h"
#include "game/world/Obstacle.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

/// An obstacle whose moving part goes to a target once or back and forth, from the start or when
/// the hero's action trigger reaches its trigger; by time or by speed.
class MovingObstacle : public Obstacle {
public:
    // Set on the template or by Rebuild.
    /// In TargetObject's local coordinates.
    engine::Vector2 TargetPos;
    bool MoveOnStart = false;
    engine::Ref<engine::GameObject> TargetObject;
    bool TimeBaseAnim = true;
    /// Seconds of game time for a time-based move.
    float Time = 1.0f;
    bool SpeedBaseAnim = false;
    /// World units per second for a speed-based move.
    float Speed = 1.0f;
    MovementType MoveType = MovementType::OneTime;
    engine::Vector2 TriggerPos;
    /// Its trigger object (with an ObstacleTrigger).
    engine::Ref<engine::Transform> Trigger;

    std::string GetSerializableData() const override;
    void Rebuild(const ObsticleDeserializedInfo& info, engine::Vector2 pos) override;
    /// Time-based when TimeBaseAnim is set, else speed-based when SpeedBaseAnim is, else nothing.
    virtual void StartMoving();

    void Start() override;
};
