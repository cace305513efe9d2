#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>

namespace engine {

/// A fire-and-forget asynchronous function that runs on the main thread: it starts at once and
/// continues after each co_await (Delay, or a service's awaitable) on the main thread. Its frame
/// frees itself at the end; one still waiting at shutdown is destroyed by MainThread::Reset.
///
///   Task PlayLater(Sound& s) {
///       co_await Delay(250);
///       s.Play();
///   }
class Task {
public:
    struct promise_type {
        Task get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
};

/// Awaitable: continues on the main thread once ms of real time have passed.
struct DelayAwaiter {
    std::int64_t ms = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const;
    void await_resume() const noexcept {}
};

/// co_await Delay(ms) inside a Task.
inline DelayAwaiter Delay(std::int64_t ms) { return DelayAwaiter{ms}; }

} // namespace engine
