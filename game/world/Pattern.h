#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/ObsticleData.h"
#include "game/world/PatternDifficulty.h"
#include "game/world/PlatformData.h"
#include "game/world/SpawnPointData.h"

#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class Obstacle;
class Platform;
class SpawnPoint;

/// The root of a pattern instance: a stretch of track of a known width. Placing it moves it
/// along the track and optionally fills its spawn points.
class Pattern final : public engine::Component {
public:
    engine::Ref<engine::Transform> Pivot;
    /// What placing the pattern moves: the pattern's own object.
    engine::Ref<engine::Transform> PatternPosition;
    engine::Ref<engine::Transform> SpawnPointsParent;
    engine::Ref<engine::Transform> ObsticlesParent;
    /// The next pattern starts this far to the right of this one's position.
    float PatternSizeX = 0.0f;
    PatternDifficulty Difficulty = PatternDifficulty::Easy;
    // Read by no run-time behaviour: the camera marks that the hero meets are the objects tagged
    // "CameraPostpone" and "CameraBringCloser" inside the pattern.
    bool _needTriggers = false;
    engine::Ref<engine::GameObject> PostponeCameraAction;
    engine::Ref<engine::GameObject> BringCloserCameraAction;
    /// The parts.
    std::vector<engine::Ref<Platform>> _platforms;
    std::vector<engine::Ref<SpawnPoint>> _spawnPoints;
    std::vector<engine::Ref<Obstacle>> _obsticles;
    /// Authoring records of the parts; not read at run time.
    std::vector<PlatformData> _platformsData;
    std::vector<SpawnPointData> _spawnPointsData;
    std::vector<ObsticleData> _obsticlesData;

    /// Moves the pattern to x on the track (keeping its y and z); with needSpawn, fills its spawn
    /// points.
    void SpawnPattern(float patternPositionX, bool needSpawn);
    float GetPatternSize() const { return PatternSizeX; }
    /// The pattern's position on the track (its PatternPosition's x).
    float PositionX() const;
    /// First its own spawn points in order, then its platforms' (moving platforms fill theirs).
    void SpawnPickUps();
};
