#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector3.h"
#include "game/autopilot/RunPlanner.h"
#include "game/autopilot/TrackSensor.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class CharacterState;

/// How the autopilot plays: exactly (the reference), or like a person, who sees a thing and
/// presses some time later, not always at the same moment, and now and then not at all.
struct AutopilotProfile {
    std::string name = "reference";
    /// Real seconds from the moment it decides to the moment the press lands.
    float reaction = 0.0f;
    /// Standard deviation of that moment, real seconds.
    float timingNoise = 0.0f;
    /// The chance that a decided press never happens.
    float missChance = 0.0f;

    /// The profiles by name ("reference", "human180", "human300"); nullptr for another name.
    static const AutopilotProfile* Find(std::string_view name);
    static const std::vector<AutopilotProfile>& All();
};

/// What the command line asks of the run's autopilot (--autoplay-profile, --autoplay-blind,
/// --autoplay-until-death).
struct AutopilotRunSettings {
    AutopilotProfile profile;
    float blindFor = 0.0f;
    float blindEvery = 0.0f;
    bool quitAtDeath = false;
};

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
    /// Seconds of game time it plays after the run starts before it lets the hero run on
    /// unaided (so that a run of the whole game flow ends in a death, a save-me offer and a
    /// result); 0 plays for good.
    float playSeconds = 0.0f;
    /// Whether it has stopped pressing for this run (playSeconds passed).
    bool gaveUp() const { return _gaveUp; }
    /// Looking away: it presses nothing (and lets go of what it holds) while set. The pattern
    /// checker uses it to make a death at a hazard.
    bool blind = false;
    /// Also looking away for blindFor seconds of game time in every blindEvery (0: never).
    float blindFor = 0.0f;
    float blindEvery = 0.0f;
    /// End the application at the first death (measurements of runs without continues).
    bool quitAtDeath = false;
    AutopilotProfile profile;

    /// What the command line asks of the run's autopilot; the run scene's autopilot takes it
    /// when it is created.
    static inline AutopilotRunSettings runSettings;
    void TakeRunSettings();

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

    /// What this frame's look at the track was given (for measurements that replay it): where
    /// the sensor looked from, and what the planner was asked. The flags say whether it sensed
    /// and whether it planned this frame.
    struct Look {
        bool sensed = false;
        bool planned = false;
        engine::Vector2 heroPos;
        float dt = 0.0f;
        HeroSnapshot snapshot;
        float actionDelay = 0.0f;
        RunPlan hint;
    };
    const Look& lastLook() const { return _look; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnPlayerDead();
    engine::Routine ContinueRun();
    void ReleaseAll();
    bool LookingAway(double now) const;
    /// A person's press: decided now, landing later (or never). A plan's presses (a jump and the
    /// second one in the air, a crouch and the jump after it) are decided together, as a rhythm.
    struct PendingPress {
        bool crouch = false;
        bool missed = false;
        double at = 0.0;
        float crouchFor = 0.0f;
    };
    void Schedule(const RunPlan& plan, bool crouch, bool grounded, double now);
    void Queue(PendingPress press);
    void Execute(const PendingPress& press, bool grounded, double now);
    std::array<PendingPress, 2> _pending{};
    int _pendingCount = 0;
    std::mt19937 _rng{1u};
    HeroSnapshot Snapshot(CharacterState& hero, float dt);

    static inline engine::Ref<Autopilot> _instance;
    TrackSensor _sensor;
    RunPlanner _planner;
    Look _look;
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
    bool _gaveUp = false;
    double _startedAt = -1.0;
    std::int64_t _jumpStep = -10;
    double _lastTime = -1.0;
    engine::Ref<engine::Transform> _carrier;
    engine::Vector3 _carrierLast;
    float _carrierVx = 0.0f;
    float _lastSnapX = -1e9f;
};
