#pragma once

#include "game/world/MovementType.h"
#include "game/world/ObstacleType.h"
#include "game/world/SerializedVector.h"

#include <string>

/// Authoring record of an obstacle: where it sits, its serialised fields as JSON
/// (Obstacle::GetSerializableData) and its type. Template names the obstacle template of the
/// prefab factory (several templates share a type, such as the drone and the stone).
struct ObsticleData {
    SerializedVector2 Position;
    std::string ObsticleJson;
    ObstacleType ObsticleType = ObstacleType::TrashBinObstacle;
    std::string Template;

    template <class V> void VisitFields(V& v) {
        v("Position", Position);
        v("ObsticleJson", ObsticleJson);
        v("ObsticleType", ObsticleType);
        v("Template", Template);
    }
};

/// The moving obstacle fields of ObsticleData::ObsticleJson.
struct ObsticleDeserializedInfo {
    SerializedVector2 TargetPos;
    SerializedVector2 TriggerPos;
    bool MoveOnStart = false;
    float Time = 1.0f;
    MovementType MoveType = MovementType::OneTime;

    template <class V> void VisitFields(V& v) {
        v("TargetPos", TargetPos);
        v("TriggerPos", TriggerPos);
        v("MoveOnStart", MoveOnStart);
        v("Time", Time);
        v("MoveType", MoveType);
    }
};
