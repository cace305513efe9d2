#include "engine/tasks/WorkerPool.h"

#include <algorithm>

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
            if (_stopping)
                return;
            work = std::move(_queue.front());
            _queue.pop_front();
        }
        work();
    }
}

WorkerPool& WorkerPool::Compute() {
    const unsigned hardware = std::thread::hardware_concurrency();
    static WorkerPool pool(std::clamp<std::size_t>(hardware > 1 ? hardware - 1 : 1, 1, 7));
    return pool;
}

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool(2);
    return pool;
}

} // namespace engine
