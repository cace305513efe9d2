/*
 * Runs queued work first in, first out on a fixed set of threads that sleep on a condition
 * variable while the queue is empty. Stopping is final: later submissions are dropped.
 */
#include "engine/tasks/WorkerPool.h"

#include <algorithm>
#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {

WorkerPool::WorkerPool(std::size_t threads) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
        _threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() { Stop(); }

void WorkerPool::Submit(std::function<void()> work) {
    {
        std::lock_guard lock(_mutex);
        if (_stopping)
            return;
        _queue.push_back(std::move(work));
    }
    _wake.notify_one();
}

void WorkerPool::Stop() {
    {
        std::lock_guard lock(_mutex);
        // Makes a repeated call return at once, as when the destructor follows an explicit Stop.
        if (_stopping && _threads.empty())
            return;
        _stopping = true;
        _queue.clear();
    }
    _wake.notify_all();
    for (std::thread& t : _threads)
        if (t.joinable())
            t.join();
    _threads.clear();
}

void WorkerPool::Run() {
    while (true) {
        std::function<void()> work;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            // Tested before the queue, so stopping wins over waiting work.
            if (_stopping)
                return;
            work = std::move(_queue.front());
            _queue.pop_front();
        }
        // Runs unlocked, so other threads can submit and take work meanwhile.
        work();
    }
}

std::size_t WorkerPool::UsableCores() {
#if defined(__linux__)
    // The cores this process may run on (a container or `taskset` gives it fewer than the
    // machine has).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
    // The standard lets hardware_concurrency return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool& WorkerPool::Compute() {
    const std::size_t cores = UsableCores();
    // 8 cores give 7 threads, 1 core gives 1, and 32 give 15.
    static WorkerPool pool(std::clamp<std::size_t>(cores > 1 ? cores - 1 : 1, 1, kMostComputeThreads));
    return pool;
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(2);
    return pool;
}

} // namespace engine
