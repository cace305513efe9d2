#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/IPickUpObjectFactory.h"
#include "game/world/RecycledTree.h"

#include <memory>
#include <vector>

namespace engine {
class GameObject;
class Transform;
struct Prefab;
} // namespace engine

class SpawnPoint;

/// Creates the pick-ups of spawn points from the pick-up factory's templates. The scene sets
/// the factory asset; every run works on a fresh copy of it. Pick-ups taken back from the spawn
/// points of a cleared pattern wait, inactive, under the controller's object and fill the next
/// spawn points that ask for their template, in the state they were built in.
class SpawnController final : public engine::Component {
public:
    static SpawnController* GetInstance() { return _instance.get(); }

    /// The factory asset (set in the scene); without one every spawn point stays empty.
    std::shared_ptr<const IPickUpObjectFactory> PickUpsFactoryAsset;

    /// Creates the pick-up a spawn point asks for as its child (or reuses a retired one of the
    /// same template); returns the pick-up's object, or nullptr when the factory has no template
    /// for the kind.
    engine::GameObject* SpawnObject(SpawnPoint& spawnPoint);
    /// Takes back the pick-ups under a spawn point (collected or not) for reuse.
    void TakeBack(SpawnPoint& spawnPoint);
    /// Asks for at least count copies of every template the kind may give to be kept ready; they
    /// are built a few a frame (Update), so that filling spawn points later builds nothing.
    void Reserve(PickUpType type, int count);
    /// Asks for at least count copies of one template to be kept ready (built as Reserve does).
    void Reserve(const engine::Prefab& prefab, int count);
    /// Appends to `out` every template a spawn point asking for `type` may get (none without a
    /// factory).
    void PrefabsFor(PickUpType type, std::vector<const engine::Prefab*>& out) const;
    /// Asks a spawned pick-up (its object or a child) to play its appear animation.
    static void PlayAppearAnimation(engine::GameObject& spawned);
    /// Pick-ups created in this run (for the run report).
    int spawnedCount() const { return _spawned; }
    /// Pick-up objects built so far (the pool's size), and how many spawns reused one.
    int builtCount() const { return static_cast<int>(_pool.size()); }
    int reusedCount() const { return _reused; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct Pooled {
        const engine::Prefab* prefab = nullptr;
        RecycledTree tree;
        bool inUse = false;
    };

    struct Wanted {
        const engine::Prefab* prefab = nullptr;
        int count = 0;
    };

    engine::GameObject* Take(const engine::Prefab& prefab, engine::Transform& parent);
    Pooled* Build(const engine::Prefab& prefab, engine::Transform& parent);
    int CopiesOf(const engine::Prefab& prefab) const;

    static inline engine::Ref<SpawnController> _instance;
    std::vector<std::unique_ptr<Pooled>> _pool;
    int _reused = 0;
    std::vector<Wanted> _wanted;
    std::size_t _wantedDone = 0;
    std::vector<const engine::Prefab*> _scratch;
    std::unique_ptr<IPickUpObjectFactory> _pickUpsFactory;
    int _spawned = 0;
};
