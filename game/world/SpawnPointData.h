#pragma once

#include "game/world/PickUpType.h"
#include "game/world/SerializedVector.h"

#include <string>

/// Authoring record of a spawn point: where it sits in its pattern (or platform) and its
/// serialised fields as JSON (SpawnPoint::GetSerializableData).
struct SpawnPointData {
    SerializedVector2 Position;
    std::string SpawnPointJson;

    template <class V> void VisitFields(V& v) {
        v("Position", Position);
        v("SpawnPointJson", SpawnPointJson);
    }
};

/// The fields of SpawnPointData::SpawnPointJson.
struct SpawnPointDeserializedInfo {
    PickUpType WhatToSpawn = PickUpType::RandomFishCracker;

    template <class V> void VisitFields(V& v) { v("WhatToSpawn", WhatToSpawn); }
};
