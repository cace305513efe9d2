/*
 * Places a pattern on the track by changing only its x, then fills its spawn points if asked. The
 * move comes before the filling.
 */
#include "game/world/Pattern.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/world/Platform.h"
#include "game/world/SpawnController.h"
#include "game/world/SpawnPoint.h"

void Pattern::SpawnPattern(float patternPositionX, bool needSpawn) {
    engine::Transform& t = PatternPosition ? *PatternPosition : transform();
    const engine::Vector3 p = t.position();
    t.SetPosition({patternPositionX, p.y, p.z});
    if (needSpawn)
        SpawnPickUps();
}

float Pattern::PositionX() const { return (PatternPosition ? *PatternPosition : transform()).position().x; }

void Pattern::SpawnPickUps() {
    // Without a spawner the pattern's own points are skipped, but the platforms below are still
    // asked to fill theirs.
    if (SpawnController* spawner = SpawnController::GetInstance())
        for (const auto& p : _spawnPoints)
            if (p)
                spawner->SpawnObject(*p);
    for (const auto& platform : _platforms)
        if (platform)
            platform->SpawnPickUps();
}
