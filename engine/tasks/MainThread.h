#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// The main-thread dispatcher. Work posted from any thread runs on the main thread when the frame
/// loop drains the queue (once per frame, after Update and the routines). Delayed work runs once
/// its real time has passed, whatever the frame clock, time scale or pause are doing.
class MainThread {
public:
    /// Thread-safe.
    static void Post(std::function<void()> work);
    /// Thread-safe. Runs work on the main thread once ms of real time have passed.
    static void PostDelayed(std::int64_t ms, std::function<void()> work);

    /// Runs what is due. Called by the frame loop; work posted meanwhile waits for the next call.
    static void Drain();
    /// Marks the calling thread as the main thread (the frame loop does this at start-up).
    static void BindToCurrentThread();
    static bool IsMainThread();
    /// Drops all pending work, destroying what it holds (shutdown and tests).
    static void Reset();
    /// Work items waiting (posted or delayed).
    static std::size_t pendingCount();
};

} // namespace engine
