/*
 * Keeps one process-wide, mutex-guarded state holding a queue of posted work and an unsorted list
 * of timers. Any thread may add to either; Drain takes entries out under the lock and runs them
 * after releasing it, so work may itself post. A coroutine awaiting a delay is stored as a timer
 * too, its handle taking the place of a callable.
 */
#include "engine/tasks/MainThread.h"

#include "engine/core/Log.h"
#include "engine/tasks/Task.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

struct Timed {
    Clock::time_point due;
    std::uint64_t order = 0;
    std::function<void()> work;
    std::coroutine_handle<> resume; // a Task waiting on Delay
};

struct DispatchState {
    std::mutex mutex;
    std::vector<std::function<void()>> queue;
    std::vector<std::function<void()>> running; // swapped with queue; keeps its capacity
    std::vector<Timed> timers;
    // Stamped on each timer under the lock, so timers with equal due times run in the order they
    // were added.
    std::uint64_t nextOrder = 0;
    std::thread::id mainThread = std::this_thread::get_id();
};

DispatchState& S() {
    static DispatchState s;
    return s;
}

void AddTimer(Timed t) {
    DispatchState& s = S();
    std::lock_guard lock(s.mutex);
    t.order = s.nextOrder++;
    s.timers.push_back(std::move(t));
}

} // namespace

void MainThread::Post(std::function<void()> work) {
    DispatchState& s = S();
    std::lock_guard lock(s.mutex);
    s.queue.push_back(std::move(work));
}

void MainThread::PostDelayed(std::int64_t ms, std::function<void()> work) {
    AddTimer(
        {Clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(ms, 0)), 0, std::move(work), {}});
}

void MainThread::Drain() {
    DispatchState& s = S();
    {
        std::lock_guard lock(s.mutex);
        // Swapping empties the queue in one short lock. Work posted by the loop below lands in the
        // other vector, so it cannot invalidate the iteration and waits for the next Drain.
        s.running.swap(s.queue);
    }
    for (auto& work : s.running)
        if (work)
            work();
    s.running.clear();

    // Timers that are due, in the order they fall due (posting order breaks ties).
    const Clock::time_point now = Clock::now();
    while (true) {
        // One timer is taken per pass and the minimum is searched afresh, because the work run
        // below may add timers and reallocate the vector.
        Timed next;
        {
            std::lock_guard lock(s.mutex);
            auto it = std::min_element(s.timers.begin(), s.timers.end(), [](const Timed& a, const Timed& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (it == s.timers.end() || it->due > now)
                break;
            next = std::move(*it);
            s.timers.erase(it);
        }
        if (next.resume)
            next.resume.resume();
        else if (next.work)
            next.work();
    }
}

void MainThread::BindToCurrentThread() { S().mainThread = std::this_thread::get_id(); }

bool MainThread::IsMainThread() { return std::this_thread::get_id() == S().mainThread; }

void MainThread::Reset() {
    DispatchState& s = S();
    std::vector<Timed> timers;
    std::vector<std::function<void()>> queue;
    {
        std::lock_guard lock(s.mutex);
        timers.swap(s.timers);
        queue.swap(s.queue);
    }
    // Suspended coroutines own their frames, so dropping the handle alone would leak them. The
    // lock is already released, so destructors run here may post again.
    for (Timed& t : timers)
        if (t.resume)
            t.resume.destroy();
}

std::size_t MainThread::pendingCount() {
    DispatchState& s = S();
    std::lock_guard lock(s.mutex);
    return s.queue.size() + s.timers.size();
}

// Returning normally lets the coroutine go on to its final suspend point, which does not suspend,
// so the frame is still freed.
void Task::promise_type::unhandled_exception() {
    Log::Error("Task: an exception escaped an asynchronous task; the task ends");
}

void DelayAwaiter::await_suspend(std::coroutine_handle<> h) const {
    AddTimer({Clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(ms, 0)), 0, {}, h});
}

} // namespace engine
