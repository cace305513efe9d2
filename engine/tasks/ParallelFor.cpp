/*
 * Spreads indices over threads through one shared atomic counter: whichever thread is free takes
 * the next index, so uneven jobs balance themselves. The caller works alongside the helpers, then
 * sleeps until the count of finished jobs reaches the total.
 */
#include "engine/tasks/ParallelFor.h"

#include "engine/tasks/WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace engine {
namespace {

/// Shared with the helpers, which may outlive the call (they only touch it, never `job`, once
/// every index is taken).
struct Batch {
    std::atomic<std::size_t> next{0};
    std::size_t count = 0;
    std::size_t finished = 0;
    const std::function<void(std::size_t)>* job = nullptr;
    std::mutex mutex;
    std::condition_variable allDone;

    void Work() {
        while (true) {
            const std::size_t i = next.fetch_add(1);
            // Each late thread pushes the counter past count, which is harmless: job is
            // dereferenced only for an index below count, and the caller cannot return before
            // those finish.
            if (i >= count)
                return;
            (*job)(i);
            std::lock_guard lock(mutex);
            if (++finished == count)
                allDone.notify_all();
        }
    }
};

} // namespace

void ParallelFor(WorkerPool& pool, std::size_t count, std::size_t helpers,
                 const std::function<void(std::size_t)>& job) {
    if (count == 0)
        return;
    auto batch = std::make_shared<Batch>();
    batch->count = count;
    batch->job = &job;
    // The caller takes a share, so 4 jobs with 8 helpers submit only 3.
    for (std::size_t h = 0; h < std::min(helpers, count - 1); ++h)
        pool.Submit([batch] { batch->Work(); });
    batch->Work();
    std::unique_lock lock(batch->mutex);
    batch->allDone.wait(lock, [&] { return batch->finished == batch->count; });
}

} // namespace engine
