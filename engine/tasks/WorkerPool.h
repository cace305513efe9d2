#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// A few background threads for blocking work (file and network I/O). Results go back to the
/// main thread with MainThread::Post.
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Thread-safe. Work still queued when the pool stops is dropped.
    void Submit(std::function<void()> work);
    /// Waits for the running work, drops the queued work, joins the threads.
    void Stop();
    std::size_t threadCount() const { return _threads.size(); }

    /// The process-wide pool (two threads), started on first use.
    static WorkerPool& Shared();
    /// The process-wide pool for short batches of computation (rasterising pictures) that the
    /// calling thread waits for: the cores this process may use less one, 1 to
    /// kMostComputeThreads, started on first use. Not for blocking I/O, which would hold up the
    /// batches.
    static WorkerPool& Compute();
    static constexpr std::size_t kMostComputeThreads = 15;
    /// The cores this process may run on (its CPU affinity), at least 1.
    static std::size_t UsableCores();

private:
    void Run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::function<void()>> _queue;
    std::vector<std::thread> _threads;
    bool _stopping = false;
};

} // namespace engine
