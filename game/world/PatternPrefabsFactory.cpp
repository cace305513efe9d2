/*
 * Finds part templates by linear search, so the first match in list order wins and a miss gives
 * nullptr. The pointers returned lead into the vectors themselves: adding or removing templates
 * afterwards can leave them dangling.
 */
#include "game/world/PatternPrefabsFactory.h"

const engine::Prefab* PatternPrefabsFactory::GetPlatformByType(PlatformType type) const {
    for (const PlatformPrefab& p : PlatformPrefabs)
        if (p.type == type)
            return &p.prefab;
    return nullptr;
}

const engine::Prefab* PatternPrefabsFactory::GetPlatformByType(PlatformType type, int size) const {
    for (const PlatformPrefab& p : PlatformPrefabs)
        if (p.type == type && p.size == size)
            return &p.prefab;
    return nullptr;
}

const engine::Prefab* PatternPrefabsFactory::GetObsticlePrefabByType(ObstacleType type) const {
    for (const ObsticlePrefab& o : ObsticlePrefabs)
        if (o.type == type)
            return &o.prefab;
    return nullptr;
}

const PatternPrefabsFactory::ObsticlePrefab*
PatternPrefabsFactory::GetObsticlePrefabByName(std::string_view name) const {
    for (const ObsticlePrefab& o : ObsticlePrefabs)
        if (o.name == name)
            return &o;
    return nullptr;
}

std::string PatternPrefabsFactory::ObsticleNames() const {
    std::string out;
    // The separator goes in front of a name once there is text before it, so TrashBin and Drone
    // give "TrashBin, Drone".
    for (const ObsticlePrefab& o : ObsticlePrefabs)
        out += (out.empty() ? "" : ", ") + o.name;
    return out;
}
