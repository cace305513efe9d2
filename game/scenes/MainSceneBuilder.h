#pragma once

#include "engine/core/Result.h"

#include <memory>
#include <string>

namespace engine {
class GameObject;
class Scene;
} // namespace engine

class CameraController;
class DifficultyInfoHolder;
class GameController;
class PatternLibrary;
class UIController;

/// Tuning of the run scene, in world units, seconds and the physics' force units.
struct RunTuning {
    /// Gravity of the run: with the hero's mass and the jump force (700 for one 0.02 s step) a
    /// single jump rises about 2.9 units and stays about 0.82 s in the air at time scale 1.
    static constexpr float gravityY = -34.0f;
    static constexpr float heroMass = 1.0f;
    /// The hero's hit points at the start of a run.
    static constexpr float startHp = 1.0f;
    /// Camera: orthographic size (half the visible height) and height of its centre.
    static constexpr float cameraSize = 5.0f;
    static constexpr float cameraY = 1.5f;
    /// The track's marks, from the camera: a pattern is appended once the last one's position is
    /// this far ahead (past the right edge of the widest zoomed-out view), and a pattern is
    /// cleared once its position is this margin plus the widest pattern behind.
    static constexpr float buildAheadX = 20.0f;
    static constexpr float clearBehindMargin = 20.0f;
    /// The intro truck: speed, where the run may start, where it stops.
    static constexpr float truckSpeed = 7.0f;
    /// From the first frame the truck and the hero on its bed are on the screen at 16:9 and
    /// wider (the view reaches 8.9 left of the camera), its back still off the left edge.
    static constexpr float truckStartX = -7.5f;
    static constexpr float truckStartRunX = -1.0f;
    static constexpr float truckTargetX = 16.0f;
};

/// Builds the run scene "MainScene": camera with its marks, the hero, the intro truck, the
/// track (pattern stream and spawn controller), the out-of-bounds zone and the interface. When
/// a pattern file is wrong the error is logged and no run is built (a headless run quits with 1).
void BuildMainScene(engine::Scene& scene);

/// The skin the run's hero wears (0..3, the stored skin numbers) whatever the player wears;
/// --skin N sets it, a number outside 0..3 goes back to the worn skin.
void SetRunSkin(int skin);
/// The skin the next run's hero wears: the --skin override, else the player's worn skin.
int RunSkin();
/// The difficulty table the run uses (assets-relative or absolute); --difficulty-table FILE.
void SetRunDifficultyTable(std::string relativePath);

// Pieces of the run scene that the pattern checker builds its scenes from too.

/// Gravity and the layer matrix of the run.
void SetUpRunPhysics();
/// The camera with its controller, spawn point, start-following mark, out-of-bounds floor, the
/// track's build-ahead mark (SpawnTrigger) and clear-behind mark (DestroyTrg, clearBehind units
/// behind it); with scenery, the sky and the backdrop rows.
CameraController* BuildRunCamera(float clearBehind, bool scenery);
/// The hero: body, sensors, picker, figure and power-up effects; the camera follows him.
engine::GameObject* BuildRunHero(CameraController& camera);
/// The run controller, wired to the hero, the camera and (optionally) the interface.
GameController* BuildRunController(engine::GameObject& hero, CameraController& camera, UIController* ui,
                                   std::shared_ptr<const DifficultyInfoHolder> table);
/// Every pattern file, read with the track's part templates.
engine::Result<PatternLibrary> LoadTrackPatterns();
