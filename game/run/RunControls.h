#pragma once

#include "engine/core/Component.h"

/// The player's run controls: the "Jump" and "Crouch" actions (keys, game-pad, on-screen
/// buttons) become the hero's state requests 1 (jump), 2 on press and off on release (crouch).
/// It lives on the interface's Controls object, so it only listens while the controls are on.
class RunControls final : public engine::Component {
public:
    /// The reference autopilot presses the controls instead of the player (--autoplay), through
    /// the same input actions a player uses.
    static inline bool autoplay = false;
    /// With autoplay, the autopilot also continues the run after each death (--autoplay-continue).
    static inline bool autoplayContinues = false;

    void Update() override;
};
