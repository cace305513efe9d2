#pragma once

#include "game/autopilot/TrackSensor.h"

#include <array>
#include <cstdint>

/// The hero's running and jumping as the physics makes them, for the autopilot to look ahead:
/// sizes of his feet and upper body, his speeds and forces. All in world units and seconds of
/// game time.
struct HeroModel {
    /// Physics step.
    float dt = 0.02f;
    /// World gravity (negative) and the hero's scale of it while crouching.
    float gravity = -34.0f;
    float crouchGravityScale = 7.0f;
    /// Force of a jump over one step, divided by his mass.
    float jumpAcceleration = 700.0f;
    /// Running speed (0 while something has stopped him).
    float runSpeed = 6.0f;
    /// Seconds the jump animation and the stand-up animation after a crouch run: his jumps come
    /// back only once he is grounded and neither plays.
    float jumpAnimation = 0.6f;
    float standUpAnimation = 0.2f;
    /// The feet box and the upper body box (on only while he stands on the ground), relative to
    /// his root.
    TrackBox feet{-0.2f, 0.0f, 0.4f, 0.5f};
    TrackBox upper{-0.18f, 0.55f, 0.42f, 0.95f};
    /// The ground probe's x offset.
    float probeX = 0.1f;
    /// Below this height a fall is over; and plans may not let him drop more than the allowance
    /// below the lowest ground around (or where he is).
    float deathY = -3.0f;
    float dropAllowance = 0.6f;
};

/// Where the hero is and what he can do, at the moment the autopilot looks.
struct HeroSnapshot {
    float x = 0.0f;
    float y = 0.0f;
    float vy = 0.0f;
    bool grounded = false;
    int jumpsLeft = 0;
    bool crouching = false;
    /// Game seconds since his last jump, and since he last stood up from a crouch.
    float sinceJump = 10.0f;
    float sinceStandUp = 10.0f;
    /// Where he was when he last walked off an edge without jumping (while he has not jumped
    /// since), else a large number.
    float walkedOffY = 1e9f;
    /// Horizontal speed given him by what carries him (a moving platform or a ferry).
    float carrierVx = 0.0f;
    /// He runs but does not move on: he stands against a wall.
    bool blocked = false;
};

/// What the autopilot may do from now on: jump (and jump again in the air), or crouch for a
/// while and maybe jump after it. Times are game seconds from now; negative means never.
struct RunPlan {
    float jumpAt = -1.0f;
    float secondJumpAt = -1.0f;
    float crouchAt = -1.0f;
    float crouchFor = 0.0f;

    bool empty() const { return jumpAt < 0.0f && crouchAt < 0.0f; }
    /// The same plan started `delay` later.
    RunPlan Delayed(float delay) const;
};

/// How a plan ends within the look-ahead.
struct PlanOutcome {
    enum class End : std::uint8_t { Safe, Hit, Fall, Wall };
    End end = End::Safe;
    /// Game seconds it lasts without a hit, a fall or a run into a wall (the horizon when safe).
    float survived = 0.0f;
    /// Smallest margin on the way, capped: the gap to a hazard, the ground left behind his feet at
    /// a take-off (none for a jump after walking off an edge), how far onto a surface he lands.
    float clearance = 1.0f;
    /// A score to compare plans: survival first, then clearance, then fewer presses.
    float value = 0.0f;
    /// Whether the clearance was set by a hazard (not by an edge).
    bool hazardClose = false;
};

/// Looks ahead through the sensor's world with the hero model and compares plans, choosing to act
/// only at the last safe moment (so that what it sees is as near and as sure as it gets).
class RunPlanner {
public:
    HeroModel model;
    /// How far ahead plans are judged, in game seconds, and at least how far past their first
    /// press.
    float horizon = 2.0f;
    float planReach = 1.8f;
    /// How much later than now "later" is when deciding to wait.
    float slack = 0.05f;
    /// Waiting is only for plans that stay at least this clear of hazards and edges (world
    /// units); a closer call makes it act at once if that does better.
    float robustClearance = 0.15f;
    /// Game seconds before a press can follow once he has settled after a plan (a person's
    /// reaction time): the follow-up plans that judge what comes next start no sooner.
    float followUpDelay = 0.0f;
    /// Plays follow-ups on from the walk of the plain run they start as, and a world in which
    /// every box stays put through a loop of its own. Off, every plan is played from its start
    /// through the general loop: the same decisions, more work (to check the faster ways).
    bool shortcuts = true;

    /// Plays a plan through the look-ahead. Once its presses are done and the hero is back on
    /// the ground with his jumps, what follows is judged by the best of a few follow-up plans
    /// (when `followUps`), so that a plan is not blamed for the next obstacle.
    PlanOutcome Simulate(const TrackSensor& world, const HeroSnapshot& start, const RunPlan& plan,
                         bool followUps = true) const;

    struct Decision {
        /// Nothing to do now.
        bool wait = true;
        RunPlan plan;
        PlanOutcome outcome;
        /// Plans simulated to decide.
        int simulated = 0;
    };
    /// actionDelay: game seconds until a press made now takes effect. hint: the plan that let it
    /// wait last time, as it stands now (tried first: what was fine a frame ago usually still is).
    Decision Decide(const TrackSensor& world, const HeroSnapshot& start, float actionDelay,
                    const RunPlan& hint = RunPlan{}) const;

private:
    /// Where the bodies are at each step of a look-ahead, shared by all the plans of one decision:
    /// the sensor's bodies split into surfaces and hazards, and for those that move, their box at
    /// each step, worked out the first time a plan reaches that step.
    struct StepBoxes {
        static constexpr int kMaxSteps = 256;
        static constexpr int kMaxMoving = 32;
        /// A body as the look-ahead needs it: its box now, and where it counts in the look-ahead:
        /// the same box at every step, or (column >= 0) a column of boxes, one per step.
        struct Part {
            TrackBox box;
            TrackBox ahead;
            std::int8_t column = -1;
            bool falls = false;
            bool block = false;
            bool backAndForth = false;
            bool surface = false;
            float fallingFor = -1.0f;
        };
        /// A surface or hazard as the steps go through them: its box when it is the same at
        /// every step, where it is among the sensor's bodies, and how it counts.
        struct Slot {
            TrackBox box;
            std::uint64_t bit = 0;
            std::uint8_t index = 0;
            std::int8_t column = -1;
            bool falls = false;
            bool block = false;
            bool backAndForth = false;
            /// Outside these hero positions (his root's x, with a wide margin) the steps pass it
            /// by: his feet are not over it, or it is more than a unit from them.
            float nearFrom = 0.0f;
            float nearTo = 0.0f;
        };
        const TrackSensor* world = nullptr;
        float dt = 0.0f;
        std::array<Part, TrackSensor::kCapacity> parts{};
        /// The surfaces (among the first 64 bodies) and the hazards, in the sensor's order.
        std::array<Slot, 64> surfaces{};
        int surfaceCount = 0;
        std::array<Slot, TrackSensor::kCapacity> hazards{};
        int hazardCount = 0;
        std::array<std::uint8_t, kMaxMoving> moving{};
        int movingCount = 0;
        /// Something moves in a line beyond the columns (its box is worked out at each step).
        bool anyBeyondColumns = false;
        /// The top of the lowest still surface (a large number when there is none).
        float lowestStill = 1e9f;
        /// Steps whose row of boxes is worked out.
        int filledSteps = 0;
        std::array<TrackBox, kMaxSteps * kMaxMoving> boxes{};
    };
    /// The hero in a look-ahead after `step` steps, before any press of the plan being played.
    struct Walk {
        int step = 0;
        float x = 0.0f;
        float y = 0.0f;
        float vy = 0.0f;
        bool grounded = false;
        int jumps = 0;
        bool crouch = false;
        float sinceJump = 0.0f;
        float sinceStandUp = 0.0f;
        int standing = -1;
        bool walkedOff = false;
        float walkOffY = 0.0f;
        std::uint64_t passing = 0;
        float blockedFor = 0.0f;
        int presses = 0;
        PlanOutcome out;
        /// When each falling platform began to fall (or will, once he lands on it).
        std::array<float, 64> fallStart{};
    };
    /// What every plan played from one snapshot shares: his walk before the first step, the
    /// surface under him, the block walls he stands against, the height below which he has
    /// fallen, and whether every box stays where it is.
    struct Origin {
        Walk walk;
        float carrierVx = 0.0f;
        int startUnder = -1;
        std::uint64_t againstAtStart = 0;
        float deathY = 0.0f;
        bool stillWorld = false;
    };
    /// Walks of the plain run kept at chosen steps, for plans whose first press comes later:
    /// up to that press they go exactly as the plain run went.
    struct Checkpoints {
        static constexpr int kMax = 12;
        std::array<int, kMax> steps{};
        int wanted = 0;
        /// The walks kept, in step order (each knows its step).
        std::array<Walk, kMax> walks{};
        int count = 0;
    };
    /// Adds a step to keep (none below 1, none twice).
    static void Want(Checkpoints& record, int step);
    /// The latest walk kept at or before the step, or nullptr.
    static const Walk* Latest(const Checkpoints& record, int step);
    void Prepare(const TrackSensor& world) const;
    /// Works out the moving bodies' boxes up to the step.
    void FillSteps(int step) const;
    /// Body i's box at the step (t = step * dt).
    TrackBox BoxAt(int i, int step, float t, bool under) const;
    PlanOutcome Run(const TrackSensor& world, const HeroSnapshot& start, const RunPlan& plan, bool followUps,
                    float horizon) const;
    Origin OriginOf(const TrackSensor& world, const HeroSnapshot& start) const;
    /// Plays the plan on from the walk `w` (which it changes); `record`, when given, keeps the
    /// walk at the steps it asks for. kStill: every box is the same at every step.
    PlanOutcome PlayFrom(const TrackSensor& world, const Origin& origin, Walk& w, const RunPlan& plan,
                         bool followUps, float horizon, Checkpoints* record) const;
    /// The surfaces and hazards near a hero at x (bit k: slot k), the passing marks of those
    /// surfaces, and the stretch of positions around x over which that holds (still world).
    void Near(float x, std::uint64_t& surfaces, std::uint64_t& surfaceBits, std::uint64_t& hazards,
              float& from, float& to) const;
    /// The first step at which a press of the plan lands (a very large number for none).
    int FirstPressStep(const RunPlan& plan) const;
    template <bool kStill>
    PlanOutcome Play(const TrackSensor& world, const Origin& origin, Walk& w, const RunPlan& plan,
                     bool followUps, float horizon, Checkpoints* record) const;
    mutable StepBoxes _steps;
    /// The plain follow-up's walks (follow-ups are not played inside follow-ups).
    mutable Checkpoints _followUpWalks;
    /// The plain run's walks for the plans of a decision that start later.
    mutable Checkpoints _planWalks;

    /// The plans tried from a moment on; the count of valid ones.
    /// withCrouches: also plans that crouch (they only help against hazards).
    /// coarse: a handful only, for plans that start well ahead.
    int Candidates(const HeroSnapshot& s, float at, bool withCrouches, std::array<RunPlan, 24>& out,
                   bool coarse = false) const;
    /// The best plan that starts now (wait only when there is none).
    Decision DecideNow(const TrackSensor& world, const HeroSnapshot& start, float actionDelay, Decision d,
                       bool crouches = false) const;
    /// The best outcome from a settled state over the time left.
    PlanOutcome BestFollowUp(const TrackSensor& world, const HeroSnapshot& settled, float timeLeft) const;
};
