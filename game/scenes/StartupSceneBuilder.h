#pragma once

namespace engine {
class Scene;
} // namespace engine

/// Layout of the start-up scene, in canvas units of the 1920 x 1080 reference.
struct StartupTuning {
    /// Seconds before the loading bar starts to grow.
    static constexpr float barDelay = 0.5f;
    /// The bar's inner width on screen; the mask's 18941 units are scaled down to it.
    static constexpr float barInnerWidth = 1200.0f;
    static constexpr float barInnerHeight = 52.0f;
};

/// Builds the start-up scene "Startup", the game's first scene: the loading screen (backdrop,
/// logo, loading bar, status line), the sign-in driver, and the application object when none
/// lives yet (it is kept across loads and loads "Frontend" once the bar is full).
void BuildStartupScene(engine::Scene& scene);
