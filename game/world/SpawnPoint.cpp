/*
 * Holds the place of one pick-up: it reports whether a child object is there, writes its type as
 * JSON, and asks the SpawnController for the pick-up when something enters its trigger.
 */
#include "game/world/SpawnPoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/JsonUtility.h"
#include "engine/physics/Collider2D.h"
#include "game/world/SpawnController.h"
#include "game/world/SpawnPointData.h"

bool SpawnPoint::ObjectSpawned() const { return transform().childCount() > 0; }

std::string SpawnPoint::GetSerializableData() const {
    SpawnPointDeserializedInfo fields;
    fields.WhatToSpawn = WhatToSpawn;
    return engine::JsonUtility::ToJson(fields);
}

void SpawnPoint::Rebuild(engine::Vector2 pos, PickUpType type) {
    const engine::Vector3 p = transform().localPosition();
    // Only x and y come from pos; z is kept, so (1, 2) on a point at z 5 gives (1, 2, 5).
    transform().SetLocalPosition({pos.x, pos.y, p.z});
    WhatToSpawn = type;
}

void SpawnPoint::OnTriggerEnter2D(engine::Collider2D&) {
    if (TriggerCollider)
        TriggerCollider->SetEnabled(false); // it spawns once
    SpawnController* spawner = SpawnController::GetInstance();
    if (spawner == nullptr)
        return;
    if (engine::GameObject* spawned = spawner->SpawnObject(*this))
        SpawnController::PlayAppearAnimation(*spawned);
}
