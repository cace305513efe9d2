/*
 * Serves spawn points from one pool of recorded pick-up trees. SpawnObject lets the factory choose
 * a template, and Take then restores an idle copy or has Build make one. TakeBack retires the
 * copies and returns them to the idle ones, while Reserve only notes wishes that Update fulfils
 * over later frames. Awake must come first: without the factory clone nothing is spawned and no
 * templates are listed.
 */
#include "game/world/SpawnController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "game/world/SpawnPoint.h"

#include <algorithm>

void SpawnController::Awake() {
    _instance = this;
    // A fresh copy, so that the factory's random state starts anew with every run.
    _pickUpsFactory = PickUpsFactoryAsset ? PickUpsFactoryAsset->Clone() : nullptr;
}

void SpawnController::OnDestroy() {
    // Clears the shared instance only if it is still this controller, so one that has since
    // replaced it in Awake stays registered.
    if (_instance.get() == this)
        _instance.reset();
}

engine::GameObject* SpawnController::SpawnObject(SpawnPoint& spawnPoint) {
    if (!_pickUpsFactory)
        return nullptr;
    const engine::Prefab* prefab = _pickUpsFactory->GetSpawnObject(spawnPoint.WhatToSpawn);
    if (prefab == nullptr)
        return nullptr;
    engine::GameObject* spawned = Take(*prefab, spawnPoint.transform());
    // Counts reused and newly built pick-ups alike; a failed build adds nothing.
    _spawned += spawned != nullptr ? 1 : 0;
    return spawned;
}

engine::GameObject* SpawnController::Take(const engine::Prefab& prefab, engine::Transform& parent) {
    for (const auto& p : _pool) {
        engine::GameObject* root = p->tree.root();
        // A copy whose root was destroyed elsewhere stays in the list but is passed over.
        if (p->inUse || p->prefab != &prefab || root == nullptr)
            continue;
        // Parent first, then Restore, so the recorded local pose has the last word; activation
        // waits until the state is complete.
        root->transform().SetParent(&parent, false);
        p->tree.Restore();
        root->SetActive(true);
        p->inUse = true;
        ++_reused;
        return root;
    }
    Pooled* p = Build(prefab, parent);
    return p != nullptr ? p->tree.root() : nullptr;
}

SpawnController::Pooled* SpawnController::Build(const engine::Prefab& prefab, engine::Transform& parent) {
    engine::GameObject* made = engine::Resources::Instantiate(prefab, &parent);
    if (made == nullptr)
        return nullptr;
    auto p = std::make_unique<Pooled>();
    p->prefab = &prefab;
    p->tree.Record(*made);
    p->inUse = true;
    // Entries are held by pointer, so the address returned here stays valid when the vector grows.
    _pool.push_back(std::move(p));
    return _pool.back().get();
}

int SpawnController::CopiesOf(const engine::Prefab& prefab) const {
    int n = 0;
    // Copies in use count too: with three placed and one idle, a wish for four is already met.
    for (const auto& p : _pool)
        n += p->prefab == &prefab && p->tree.root() != nullptr ? 1 : 0;
    return n;
}

void SpawnController::Reserve(PickUpType type, int count) {
    _scratch.clear();
    PrefabsFor(type, _scratch);
    for (const engine::Prefab* prefab : _scratch)
        Reserve(*prefab, count);
}

void SpawnController::Reserve(const engine::Prefab& prefab, int count) {
    auto it =
        std::find_if(_wanted.begin(), _wanted.end(), [&](const Wanted& w) { return w.prefab == &prefab; });
    // The larger wish wins: 4 followed by 6 gives 6, and a later 3 leaves it at 6.
    if (it == _wanted.end())
        _wanted.push_back({&prefab, count});
    else
        it->count = std::max(it->count, count);
    // Starts the scan over, since the raised count may belong to an entry already passed;
    // satisfied entries are skipped without using up the frame's builds.
    _wantedDone = 0;
}

void SpawnController::PrefabsFor(PickUpType type, std::vector<const engine::Prefab*>& out) const {
    if (_pickUpsFactory)
        _pickUpsFactory->PrefabsFor(type, out);
}

void SpawnController::Update() {
    // A few a frame: a pick-up is two objects, and the run's first seconds have room for them.
    constexpr int kBuildsPerFrame = 8;
    int built = 0;
    // With 20 copies missing, three frames build 8, 8 and 4. The position in _wanted carries over
    // between frames.
    while (_wantedDone < _wanted.size() && built < kBuildsPerFrame) {
        const Wanted& w = _wanted[_wantedDone];
        if (CopiesOf(*w.prefab) >= w.count) {
            ++_wantedDone;
            continue;
        }
        // Build hands the copy out as in use, so it is retired and released at once to become
        // available to Take.
        if (Pooled* p = Build(*w.prefab, transform())) {
            p->tree.Retire();
            p->inUse = false;
        } else {
            ++_wantedDone; // the template builds nothing: no use asking again
        }
        ++built;
    }
}

void SpawnController::TakeBack(SpawnPoint& spawnPoint) {
    engine::Transform& point = spawnPoint.transform();
    // Backwards, because moving a child to the controller removes it from this list. Children that
    // are not pool roots stay where they are.
    for (int i = point.childCount() - 1; i >= 0; --i) {
        engine::GameObject* child = &point.GetChild(i)->gameObject();
        for (const auto& p : _pool) {
            if (p->tree.root() != child)
                continue;
            p->tree.Retire();
            child->transform().SetParent(&transform(), false);
            p->inUse = false;
            break;
        }
    }
}

namespace {

/// The first component, depth first from the object, that can play the appear animation; walked
/// in place, so that a late spawn allocates no list.
engine::Component* AppearingPart(const engine::GameObject& object) {
    // The object's own components are tried before its children's, and the search ends at the
    // first match, so one part at most is asked to play.
    for (const auto& c : object.components())
        if (c && !c->isDestroying() && c->HasOperation("PlayAppearAnimation"))
            return c.get();
    const engine::Transform& t = object.transform();
    for (int i = 0, n = t.childCount(); i < n; ++i)
        if (engine::Component* c = AppearingPart(t.GetChild(i)->gameObject()))
            return c;
    return nullptr;
}

} // namespace

void SpawnController::PlayAppearAnimation(engine::GameObject& spawned) {
    if (engine::Component* c = AppearingPart(spawned))
        c->CallOperation("PlayAppearAnimation");
}
