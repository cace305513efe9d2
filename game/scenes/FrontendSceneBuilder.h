#pragma once

#include "engine/core/Vector2.h"

namespace engine {
class Scene;
} // namespace engine

/// Layout of the menu scene: world units for the camera and the hero, canvas units (1920 x 1080
/// reference) for the interface.
struct FrontendTuning {
    static constexpr float cameraSize = 5.0f;
    /// Where the main screen's hero stands, and his scale.
    static constexpr engine::Vector2 heroAt{-3.6f, -2.25f};
    static constexpr float heroScale = 2.6f;
    /// A carousel slot and the card inside it.
    static constexpr engine::Vector2 slotSize{480.0f, 680.0f};
    static constexpr engine::Vector2 cardSize{440.0f, 600.0f};
    /// Offsets of the neighbours' cards at distance 1 and 2 (mirrored on the left).
    static constexpr engine::Vector2 neighbourOffset1{40.0f, -60.0f};
    static constexpr engine::Vector2 neighbourOffset2{-170.0f, -130.0f};
};

/// Builds the menu scene "Frontend": the world backdrop and the hero in every skin, the menu
/// canvas with the main screen, the skin carousel and the slots of the screens still to come,
/// the controller that switches them, and the keyboard and game-pad focus. A bad skins file is
/// logged (a headless run quits with 1) and the carousel is left empty.
void BuildFrontendScene(engine::Scene& scene);

/// The menu scene opened on the skin carousel (a gallery scene for designers and screenshots),
/// with the selection moved `taps` cards to the right of the worn skin.
void BuildFrontendSkinsGallery(engine::Scene& scene, int taps);
