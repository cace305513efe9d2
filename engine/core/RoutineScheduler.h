#pragma once

#include "engine/core/Routine.h"

#include <cstddef>

namespace engine {

class Component;

/// Holds the running routines and resumes them at their points of the frame. Used by Component
/// and the frame loop.
class RoutineScheduler {
public:
    static RoutineHandle Start(Component& owner, Routine routine);
    static void Stop(const Component& owner, RoutineHandle handle);
    static void StopAll(const Component& owner);

    /// After Update: next-frame, game-time, real-time and predicate waits.
    static void RunUpdatePass();
    /// After the physics of each fixed step.
    static void RunFixedPass();
    /// After rendering.
    static void RunEndOfFramePass();

    static std::size_t activeCount();
    /// Destroys every routine (shutdown and tests).
    static void Reset();
};

} // namespace engine
