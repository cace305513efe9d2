#pragma once

#include "game/world/PickUpType.h"

#include <memory>
#include <vector>

namespace engine {
struct Prefab;
}

/// What the spawn controller asks for the template of a pick-up kind. The pick-ups' factory
/// implements it; a kind without a template gives none, and its spawn point stays empty.
class IPickUpObjectFactory {
public:
    virtual ~IPickUpObjectFactory() = default;
    /// The template to copy for a kind, or nullptr. May draw from the factory's own random state.
    virtual const engine::Prefab* GetSpawnObject(PickUpType type) = 0;
    /// A fresh copy of the factory asset, with its random state as at the start of a run.
    virtual std::unique_ptr<IPickUpObjectFactory> Clone() const = 0;
    /// Adds to out every template GetSpawnObject may give for a kind, without drawing anything
    /// (the spawn controller builds copies ahead of time). By default none.
    virtual void PrefabsFor(PickUpType type, std::vector<const engine::Prefab*>& out) const {
        (void)type;
        (void)out;
    }
};
