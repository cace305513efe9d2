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
    /// Makes ready, on this thread, room for `routines` routines started later (their records)
    /// and `framesPerSize` freed frames of every frame size up to 1 KB, so that routines a scene
    /// starts mid-run allocate nothing the first time. Frames above 1 KB still come from the
    /// heap. Call when a scene is built, not in a per-frame path.
    static void Reserve(std::size_t routines, std::size_t framesPerSize);
    /// Destroys every routine (shutdown and tests).
    static void Reset();
};

} // namespace engine
