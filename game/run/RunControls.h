#pragma once

#include "engine/core/Component.h"

/// The player's run controls: the "Jump" and "Crouch" actions (keys, game-pad, on-screen
/// buttons) become the hero's state requests 1 (jump), 2 on press and off on release (crouch).
/// It lives on the interface's Controls object, so it only listens while the controls are on.
class RunControls final : public engine::Component {
public:
    /// Presses jump at a steady rhythm instead of the player (--autoplay), through the same
    /// input actions a player uses.
    static inline bool autoplay = false;
    float autoplayJumpEvery = 0.9f; // seconds of game time between presses

    void Update() override;
    void OnDisable() override;

private:
    float _sinceJump = 0.0f;
    bool _holdingJump = false;
};
