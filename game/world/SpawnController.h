#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/IPickUpObjectFactory.h"

#include <memory>

namespace engine {
class GameObject;
}

class SpawnPoint;

/// Creates the pick-ups of spawn points from the pick-up factory's templates. The scene sets
/// the factory asset; every run works on a fresh copy of it.
class SpawnController final : public engine::Component {
public:
    static SpawnController* GetInstance() { return _instance.get(); }

    /// The factory asset (set in the scene); without one every spawn point stays empty.
    std::shared_ptr<const IPickUpObjectFactory> PickUpsFactoryAsset;

    /// Creates the pick-up a spawn point asks for as its child; returns the pick-up's object, or
    /// nullptr when the factory has no template for the kind.
    engine::GameObject* SpawnObject(SpawnPoint& spawnPoint);
    /// Asks a spawned pick-up (its object or a child) to play its appear animation.
    static void PlayAppearAnimation(engine::GameObject& spawned);
    /// Pick-ups created in this run (for the run report).
    int spawnedCount() const { return _spawned; }

    void Awake() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<SpawnController> _instance;
    std::unique_ptr<IPickUpObjectFactory> _pickUpsFactory;
    int _spawned = 0;
};
