#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "game/world/PickUpType.h"

#include <string>

namespace engine {
class Collider2D;
}

/// A place in a pattern (or on a moving platform) where a pick-up appears: filled when its
/// pattern is placed, or by the first object entering its trigger (once).
class SpawnPoint final : public engine::Component {
public:
    /// Its trigger; enabled only on spawn points left to be filled late.
    engine::Ref<engine::Collider2D> TriggerCollider;
    PickUpType WhatToSpawn = PickUpType::RandomFishCracker;

    /// True when a pick-up (a child object) is there.
    bool ObjectSpawned() const;
    /// The spawn point's serialised fields as JSON text (SpawnPointData::SpawnPointJson).
    std::string GetSerializableData() const;
    /// Authoring: its local position and what it asks for.
    void Rebuild(engine::Vector2 pos, PickUpType type);

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
