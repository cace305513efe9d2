#pragma once

// The measured loop the frame benchmarks share: each iteration runs a block of frames of the
// started engine, and the counters give milliseconds and heap allocations per frame. Needs
// CountingAllocator.h included once in the program.

#include "bench/support/CountingAllocator.h"
#include "engine/core/Application.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>

namespace bench_support {

inline void MeasureFrames(benchmark::State& state, int framesPerIteration) {
    const std::uint64_t before = AllocationCount();
    long long frames = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine::Application::RunFrames(framesPerIteration);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames += framesPerIteration;
    }
    const std::uint64_t allocations = AllocationCount() - before; // before the counters allocate
    state.counters["ms_per_frame"] = seconds * 1e3 / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}

} // namespace bench_support
