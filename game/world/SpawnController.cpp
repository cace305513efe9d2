#include "game/world/SpawnController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "game/world/SpawnPoint.h"

void SpawnController::Awake() {
    _instance = this;
    // A fresh copy, so that the factory's random state starts anew with every run.
    _pickUpsFactory = PickUpsFactoryAsset ? PickUpsFactoryAsset->Clone() : nullptr;
}

void SpawnController::OnDestroy() {
    if (_instance.get() == this)
        _instance.reset();
}

engine::GameObject* SpawnController::SpawnObject(SpawnPoint& spawnPoint) {
    if (!_pickUpsFactory)
        return nullptr;
    const engine::Prefab* prefab = _pickUpsFactory->GetSpawnObject(spawnPoint.WhatToSpawn);
    if (prefab == nullptr)
        return nullptr;
    engine::GameObject* spawned = engine::Resources::Instantiate(*prefab, &spawnPoint.transform());
    _spawned += spawned != nullptr ? 1 : 0;
    return spawned;
}

void SpawnController::PlayAppearAnimation(engine::GameObject& spawned) {
    for (engine::Component* c : spawned.GetComponentsInChildren<engine::Component>(true))
        if (c->HasOperation("PlayAppearAnimation")) {
            c->CallOperation("PlayAppearAnimation");
            return;
        }
}
