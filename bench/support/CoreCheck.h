#pragma once

// How fast the core the benchmark runs on is at the moment: a fixed piece of arithmetic with
// plenty of independent work (eight streams of shifts and adds, no memory beyond registers),
// timed between frames. On this shared virtual machine the core's throughput drops by a third
// or more for seconds at a time while the host runs another tenant's thread beside ours; a
// single chain of dependent arithmetic or a walk through memory hardly sees it, the game's
// frames and this check do. A run whose check stayed near its fastest was measured on a
// core of its own; comparing runs with different checks compares machines, not builds.

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>

namespace bench_support {

/// Runs the check and returns its time in microseconds (a few µs on an unshared core).
inline double CoreCheckMicros() {
    const auto start = std::chrono::steady_clock::now();
    std::array<std::uint64_t, 8> a{1, 2, 3, 4, 5, 6, 7, 8};
    for (int round = 0; round < 600; ++round)
        for (std::size_t k = 0; k < a.size(); ++k) {
            a[k] ^= a[k] << 13;
            a[k] ^= a[k] >> 7;
            a[k] ^= a[k] << 17;
            a[k] += a[(k + 1) & 7] >> 3;
        }
    benchmark::DoNotOptimize(a);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench_support
