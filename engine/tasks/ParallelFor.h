#pragma once

#include <cstddef>
#include <functional>

namespace engine {

class WorkerPool;

/// Runs job(0) .. job(count - 1), each once, on the calling thread and on up to `helpers` threads
/// of `pool`, and returns when every one has finished. The calling thread takes work too, so
/// the call finishes even while the pool is busy with other (blocking) work; a helper that starts
/// late finds nothing left and returns at once. `job` must be safe to run on several threads at
/// once for different indices. Main thread or worker thread; not re-entrant from inside a job.
void ParallelFor(WorkerPool& pool, std::size_t count, std::size_t helpers,
                 const std::function<void(std::size_t)>& job);

} // namespace engine
