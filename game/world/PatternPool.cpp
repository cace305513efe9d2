/*
 * Lends pattern trees out by template, so one built tree serves many placements. Build
 * instantiates a template, records the fresh tree and remembers its spawn points; Take restores
 * and activates an idle entry or falls back on Build; Give sends the pick-ups back and retires the
 * tree. Entries are matched by the template's address, so a template has to stay alive while the
 * pool may be asked for it. The inUse flag keeps a pattern from being handed out twice: Build and
 * Take set it, Give and Prepare clear it.
 */
#include "game/world/PatternPool.h"

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/world/FallingPlatformCollisionChecker.h"
#include "game/world/MovingPlatformCollisionChecker.h"
#include "game/world/MovingPlatformTriggerChecker.h"
#include "game/world/MovingPlatformWithPlayerChecker.h"
#include "game/world/Obstacle.h"
#include "game/world/Pattern.h"
#include "game/world/PatternTemplate.h"
#include "game/world/SpawnController.h"
#include "game/world/SpawnPoint.h"

Pattern* PatternPool::Take(const PatternTemplate& source, engine::Transform* parent) {
    for (const auto& e : _entries) {
        // An entry whose pattern reference has become empty is passed over too, and stays in the
        // list.
        if (e->inUse || e->source != &source || !e->pattern)
            continue;
        engine::GameObject& root = e->pattern->gameObject();
        if (root.transform().parent() != parent)
            root.transform().SetParent(parent, false);
        // Restored before it is activated, so the recorded state is in place when the pattern goes
        // live again.
        e->tree.Restore();
        root.SetActive(true);
        e->inUse = true;
        ++_reused;
        return e->pattern.get();
    }
    Entry* e = Build(source, parent);
    return e != nullptr ? e->pattern.get() : nullptr;
}

bool PatternPool::Prepare(const PatternTemplate& source, engine::Transform* parent, int copies) {
    int have = 0;
    // Copies on the track count as well as idle ones. With copies = 2 and one built, this call
    // builds the second and returns true; the next call returns false.
    for (const auto& e : _entries)
        have += e->source == &source && e->pattern ? 1 : 0;
    if (have >= copies)
        return false;
    Entry* e = Build(source, parent);
    if (e == nullptr)
        return false;
    e->tree.Retire();
    e->inUse = false;
    return true;
}

PatternPool::Entry* PatternPool::Build(const PatternTemplate& source, engine::Transform* parent) {
    engine::GameObject* go = source.Instantiate(parent);
    Pattern* pattern = go != nullptr ? go->GetComponent<Pattern>() : nullptr;
    if (pattern == nullptr)
        return nullptr;
    auto e = std::make_unique<Entry>();
    e->source = &source;
    e->pattern = pattern;
    // Recorded straight after instantiation, before play can change the tree, since this is the
    // state Take goes back to.
    e->tree.Record(*go);
    for (SpawnPoint* point : go->GetComponentsInChildren<SpawnPoint>(true)) {
        point->transform().ReserveChildren(1); // its pick-up, hung under it from the spawner's pool
        e->spawnPoints.emplace_back(point);
    }
    for (Obstacle* obstacle : go->GetComponentsInChildren<Obstacle>(true))
        obstacle->_keepForReuse = true;
    // The hero becomes a child of the ferry he boards and of the moving or falling platform he
    // lands on: room for him among its children.
    const auto roomForRider = [](engine::Transform* carrier) {
        // One slot above the present count: a carrier with 3 children reserves 4.
        if (carrier != nullptr)
            carrier->ReserveChildren(carrier->childCount() + 1);
    };
    for (MovingPlatformWithPlayerChecker* boarding :
         go->GetComponentsInChildren<MovingPlatformWithPlayerChecker>(true))
        roomForRider(boarding->Parent.get());
    for (MovingPlatformTriggerChecker* deck : go->GetComponentsInChildren<MovingPlatformTriggerChecker>(true))
        roomForRider(deck->Parent.get());
    for (MovingPlatformCollisionChecker* deck :
         go->GetComponentsInChildren<MovingPlatformCollisionChecker>(true))
        roomForRider(&deck->transform());
    for (FallingPlatformCollisionChecker* deck :
         go->GetComponentsInChildren<FallingPlatformCollisionChecker>(true))
        roomForRider(&deck->transform());
    e->inUse = true;
    _entries.push_back(std::move(e));
    // The entry is held by unique_ptr, so this pointer stays valid when the vector grows later.
    return _entries.back().get();
}

void PatternPool::Give(Pattern& pattern) {
    for (const auto& e : _entries) {
        if (e->pattern.get() != &pattern)
            continue;
        SpawnController* spawner = SpawnController::GetInstance();
        // Pick-ups leave before the tree is retired, so none is left hanging under a pattern that
        // waits in the pool.
        for (const auto& point : e->spawnPoints)
            if (point && spawner != nullptr)
                spawner->TakeBack(*point);
        e->tree.Retire();
        e->inUse = false;
        return;
    }
    engine::Object::Destroy(&pattern.gameObject());
}
