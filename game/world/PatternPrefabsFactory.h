#pragma once

#include "engine/core/Resources.h"
#include "game/world/ObstacleType.h"
#include "game/world/PlatformType.h"

#include <string>
#include <string_view>
#include <vector>

/// The part templates that patterns are built from: platforms by type (and size), obstacles by
/// type or name, the spawn point, and the marks a pattern may carry (save platform, camera action
/// mark, tutorial zone). A data asset; the recipes are scene data.
class PatternPrefabsFactory {
public:
    struct PlatformPrefab {
        PlatformType type = PlatformType::SingleStaticPlatform;
        /// 1, 2 or 3 (single, double, triple).
        int size = 1;
        engine::Prefab prefab;
    };
    struct ObsticlePrefab {
        /// How pattern files name it ("TrashBin", "Drone", ...).
        std::string name;
        ObstacleType type = ObstacleType::TrashBinObstacle;
        /// Whether its obstacle moves (a MovingObstacle or Stone), so that it takes move fields.
        bool moving = false;
        engine::Prefab prefab;
    };

    std::vector<PlatformPrefab> PlatformPrefabs;
    std::vector<ObsticlePrefab> ObsticlePrefabs;
    engine::Prefab SpawnPointPrefab;
    engine::Prefab SavePlatformPrefab;
    /// An action mark's trigger; the pattern sets its tag.
    engine::Prefab CameraActionPrefab;
    engine::Prefab TutorialTriggerPrefab;
    /// A pair of portals: a root with the PortalController and the two portals as its children
    /// "PortalA" (the entry, whose trigger is wired to the controller) and "PortalB" (the exit);
    /// the pattern places the children.
    engine::Prefab PortalPrefab;

    /// The first platform template of that type, or nullptr.
    const engine::Prefab* GetPlatformByType(PlatformType type) const;
    /// The first of that type and size, or nullptr.
    const engine::Prefab* GetPlatformByType(PlatformType type, int size) const;
    /// The first obstacle template of that type, or nullptr.
    const engine::Prefab* GetObsticlePrefabByType(ObstacleType type) const;
    const ObsticlePrefab* GetObsticlePrefabByName(std::string_view name) const;
    const engine::Prefab& GetSpawnPointPrefab() const { return SpawnPointPrefab; }
    /// The names of the obstacle templates, for messages.
    std::string ObsticleNames() const;
};
