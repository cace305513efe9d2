#pragma once

#include <cstdint>

namespace engine {

/// The frame clocks. Seconds throughout. Read from the main thread; written by the frame loop.
class Time {
public:
    /// Scales game time: 0 stops it (the pause), 1 is normal. Never negative.
    static float timeScale();
    static void SetTimeScale(float scale);

    /// Scaled seconds of the current frame; inside a fixed step it is the fixed step.
    static float deltaTime();
    /// Real (or, headless, simulated) seconds of the current frame, clamped to maximumDeltaTime.
    static float unscaledDeltaTime();
    /// The physics step: 0.02 s unless changed.
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    /// The largest frame delta the loop accepts: 1/3 s.
    static float maximumDeltaTime();

    /// Scaled seconds since start-up (at the start of this frame).
    static double time();
    /// Unscaled seconds since start-up.
    static double unscaledTime();
    /// Seconds since start-up by the real clock, less the time the game was held under a
    /// full-screen activity (Application::Hold); headless runs count simulated seconds so that
    /// runs repeat exactly.
    static double realtimeSinceStartup();
    /// Frames begun since start-up.
    static std::int64_t frameCount();
    /// Fixed steps done since start-up.
    static std::int64_t fixedStepCount();
    /// True while FixedUpdate callbacks and the physics step run.
    static bool inFixedTimeStep();

    // Written by the frame loop.
    static void BeginFrame(float unscaledDelta, double realtime);
    static void BeginFixedStep();
    static void EndFixedStep();
    static void Reset();
};

} // namespace engine
