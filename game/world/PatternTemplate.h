#pragma once

#include "engine/core/Resources.h"
#include "game/world/ObsticleData.h"
#include "game/world/PatternDifficulty.h"
#include "game/world/PlatformData.h"
#include "game/world/SerializedVector.h"
#include "game/world/SpawnPointData.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class PatternPrefabsFactory;

/// Where the track uses a pattern: in the random pools (by its difficulty), as the starting
/// stretch, or as the tutorial stretch.
enum class PatternRole { Pool, Start, Tutorial };

/// A pattern template read from a pattern file: the parts' authoring records with their
/// deserialised infos and the part templates they use. Making a copy builds a Pattern object tree
/// whose parts are made from the part templates and set up through their Rebuild operations.
/// Shared and read-only once loaded; not copyable (its recipe refers to it).
class PatternTemplate {
public:
    struct ObsticlePart {
        ObsticleData data;
        ObsticleDeserializedInfo info;
        const engine::Prefab* prefab = nullptr;
        bool moving = false;
    };
    struct SpawnPointPart {
        SpawnPointData data;
        SpawnPointDeserializedInfo info;
    };
    struct PlatformPart {
        PlatformData data;
        PlatformDeserializedInfo info;
        const engine::Prefab* prefab = nullptr;
        int size = 1;
        /// Above 0: the platform moves at this steady speed between its start and its target
        /// (a PlatformMovement) instead of by its tween.
        float linearSpeed = 0.0f;
        /// Whether its one-shot trigger is on (placed at info.TriggerPosition).
        bool hasTrigger = false;
        std::vector<ObsticlePart> obsticles;
        std::vector<SpawnPointPart> spawnPoints;
    };
    struct SavePlatformPart {
        SerializedVector2 Position;
        float Width = 4.0f;
    };
    struct CameraMarkPart {
        std::string Tag;
        SerializedVector2 Position;
    };
    /// A portal pair: the hero who enters at Entry comes out at Exit (both where his feet go).
    struct PortalPart {
        SerializedVector2 Entry;
        SerializedVector2 Exit;
    };
    struct ZonePart {
        SerializedVector2 Position;
        SerializedVector2 Size{1.0f, 6.0f};
    };

    explicit PatternTemplate(std::shared_ptr<const PatternPrefabsFactory> factory);
    PatternTemplate(const PatternTemplate&) = delete;
    PatternTemplate& operator=(const PatternTemplate&) = delete;

    /// The file's name without ".json", and the file as messages name it.
    std::string name;
    std::string file;
    std::string description;
    PatternRole role = PatternRole::Pool;
    PatternDifficulty Difficulty = PatternDifficulty::Easy;
    float PatternSizeX = 0.0f;
    std::vector<PlatformPart> platforms;
    std::vector<ObsticlePart> obsticles;
    /// Filled when the pattern is placed with pick-ups.
    std::vector<SpawnPointPart> spawnPoints;
    /// Left to their own triggers.
    std::vector<SpawnPointPart> lateSpawnPoints;
    std::vector<SavePlatformPart> savePlatforms;
    std::vector<CameraMarkPart> cameraMarks;
    std::vector<ZonePart> tutorialTriggers;
    std::vector<PortalPart> portals;

    /// Makes a copy under parent, named "<name>(Clone)"; returns its root (with the Pattern), or
    /// nullptr.
    engine::GameObject* Instantiate(engine::Transform* parent) const;
    /// Spawn points of every kind, its platforms' included.
    int SpawnPointCount() const;

private:
    engine::GameObject* Build(engine::Transform* parent) const;

    std::shared_ptr<const PatternPrefabsFactory> _factory;
    engine::Prefab _prefab;
};

using PatternTemplateRef = std::shared_ptr<const PatternTemplate>;
