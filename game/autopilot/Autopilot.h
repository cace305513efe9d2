#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/autopilot/RunPlanner.h"
#include "game/autopilot/TrackSensor.h"

#include <cstdint>

class CharacterState;

/// The reference autopilot: reads the track ahead of the hero through ray casts and presses the
/// same controls a player presses (the "Jump" and "Crouch" actions), at the last safe moment its
/// look-ahead finds. The run controls ask it for its presses each frame before they read them.
/// In long runs it can also stand in for the save-me offer and continue after each death.
class Autopilot final : public engine::Component {
public:
    static Autopilot* Instance() { return _instance.get(); }

    /// Continue the run after each death (as a save would), continueDelay seconds of game time
    /// after the hero fell out of the world.
    bool continueAfterDeath = false;
    float continueDelay = 1.0f;
    /// Looking away: it presses nothing (and lets go of what it holds) while set. The pattern
    /// checker uses it to make a death at a hazard.
    bool blind = false;

    /// Makes this frame's presses. Called by the run controls before they read the actions.
    void PressControls();

    struct Stats {
        int jumps = 0;
        int airJumps = 0;
        int crouches = 0;
        int continues = 0;
        /// Frames in which it looked ahead past the plain run, and the most plans one frame tried.
        int planningFrames = 0;
        int mostPlansInAFrame = 0;
    };
    const Stats& stats() const { return _stats; }
    const TrackSensor& sensor() const { return _sensor; }
    const RunPlanner& planner() const { return _planner; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnPlayerDead();
    engine::Routine ContinueRun();
    void ReleaseAll();
    HeroSnapshot Snapshot(CharacterState& hero, float dt);

    static inline engine::Ref<Autopilot> _instance;
    TrackSensor _sensor;
    RunPlanner _planner;
    Stats _stats;
    engine::Ref<CharacterState> _hero;
    bool _jumpHeld = false;
    bool _crouchHeld = false;
    double _crouchUntil = 0.0;
    double _lastJumpTime = -100.0;
    double _lastStandUpTime = -100.0;
    float _walkedOffY = 1e9f;
    RunPlan _waitPlan;
    double _waitPlanTime = 0.0;
    bool _wasGrounded = false;
    std::int64_t _jumpStep = -10;
    double _lastTime = -1.0;
    engine::Ref<engine::Transform> _carrier;
    engine::Vector3 _carrierLast;
    float _carrierVx = 0.0f;
    float _lastSnapX = -1e9f;
};
