#pragma once

#include "game/world/MovementType.h"
#include "game/world/ObsticleData.h"
#include "game/world/PlatformType.h"
#include "game/world/SerializedVector.h"
#include "game/world/SpawnPointData.h"

#include <string>
#include <vector>

/// Authoring record of a platform: where it sits, its serialised fields as JSON
/// (Platform::GetSerializableData) and its type.
struct PlatformData {
    SerializedVector2 Position;
    std::string PlatformJson;
    ::PlatformType PlatformType = ::PlatformType::SingleStaticPlatform;

    template <class V> void VisitFields(V& v) {
        v("Position", Position);
        v("PlatformJson", PlatformJson);
        v("PlatformType", PlatformType);
    }
};

/// The moving platform fields of PlatformData::PlatformJson, with the platform's own spawn points
/// and obstacles (which ride with it).
struct PlatformDeserializedInfo {
    SerializedVector3 Target;
    float TimeForAnimation = 1.0f;
    MovementType MoveType = MovementType::OneTime;
    bool MoveOnStart = false;
    bool StopPlayerMovement = false;
    SerializedVector2 TriggerPosition;
    std::vector<SpawnPointData> SpawnPointsData;
    std::vector<ObsticleData> ObsticlesData;
    bool NeedCollisionCheck = true;

    template <class V> void VisitFields(V& v) {
        v("Target", Target);
        v("TimeForAnimation", TimeForAnimation);
        v("MoveType", MoveType);
        v("MoveOnStart", MoveOnStart);
        v("StopPlayerMovement", StopPlayerMovement);
        v("TriggerPosition", TriggerPosition);
        v("SpawnPointsData", SpawnPointsData);
        v("ObsticlesData", ObsticlesData);
        v("NeedCollisionCheck", NeedCollisionCheck);
    }
};
