#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Component;

/// A resumable routine: a C++20 coroutine that returns Routine and waits with co_await on the
/// awaitables below. Start it on a component with Component::StartRoutine; it runs at once up to
/// its first wait. A routine may co_await another Routine, which runs to its end first.
///
///   Routine Blink() {
///       co_await WaitForSeconds{0.5f};
///       ...
///   }
class [[nodiscard]] Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Routine frames come from a per-thread pool of freed frames, so that starting routines
        // during a run allocates nothing once the pool holds frames of the sizes in use.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(_handle); }
    bool done() const { return !_handle || _handle.done(); }

    /// co_await on a routine runs it until it ends, then continues the caller.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & noexcept { return Awaiter{_handle}; }
    Awaiter operator co_await() && noexcept { return Awaiter{_handle}; }

    Handle handle() const { return _handle; }

private:
    explicit Routine(Handle h) : _handle(h) {}
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

/// Identifies a started routine, for StopRoutine. Empty when the routine ended at once.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, FixedUpdate, Until };

namespace detail {
/// Registers the wait of the routine that is running now. Called by the awaitables.
void SuspendCurrentRoutine(WaitKind kind, double amount, std::function<bool()> predicate,
                           std::coroutine_handle<> leaf);
} // namespace detail

/// Continues after the next frame's Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrentRoutine(WaitKind::NextFrame, 0.0, {}, h);
    }
    void await_resume() const noexcept {}
};

/// Continues once this many seconds of game (scaled) time have passed. Never ends while the time
/// scale is 0.
struct WaitForSeconds {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrentRoutine(WaitKind::Seconds, seconds, {}, h);
    }
    void await_resume() const noexcept {}
};

/// Continues once this many seconds of real (unscaled) time have passed, paused or not.
struct WaitForSecondsRealtime {
    float seconds = 0.0f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrentRoutine(WaitKind::SecondsRealtime, seconds, {}, h);
    }
    void await_resume() const noexcept {}
};

/// Continues after this frame has been rendered.
struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrentRoutine(WaitKind::EndOfFrame, 0.0, {}, h);
    }
    void await_resume() const noexcept {}
};

/// Continues after the next fixed (physics) step.
struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrentRoutine(WaitKind::FixedUpdate, 0.0, {}, h);
    }
    void await_resume() const noexcept {}
};

/// Continues in the first frame (after Update) in which the predicate is true.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate && predicate(); }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendCurrentRoutine(WaitKind::Until, 0.0, predicate, h);
    }
    void await_resume() const noexcept {}
};

} // namespace engine
