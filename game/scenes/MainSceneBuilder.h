#pragma once

namespace engine {
class Scene;
}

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
    /// The start-up stretch of ground: from x = groundStart, groundPieces static triple platforms
    /// (9 units each) with their top at y = 0.
    static constexpr float groundStart = -16.0f;
    static constexpr int groundPieces = 7;
    /// The intro truck: speed, where the run may start, where it stops.
    static constexpr float truckSpeed = 7.0f;
    static constexpr float truckStartX = -14.0f;
    static constexpr float truckStartRunX = -1.0f;
    static constexpr float truckTargetX = 16.0f;
};

/// Builds the run scene "MainScene": camera with its marks, the hero, the intro truck, the
/// start-up stretch of ground, the out-of-bounds zone and the interface.
void BuildMainScene(engine::Scene& scene);

/// The skin the run's hero wears (0..3, the stored skin numbers); --skin N sets it.
void SetRunSkin(int skin);
