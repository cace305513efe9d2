#pragma once

#include <cstdint>
#include <functional>

namespace engine {

/// UTC "now". Real by default; a seeded headless run fixes it to a start time that advances with
/// simulated frames, and tests may inject their own source.
class WallClock {
public:
    /// 100 ns ticks since 1970-01-01 00:00 UTC.
    static std::int64_t UtcNowTicks();
    /// Whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t UtcNowUnixSeconds();

    static constexpr std::int64_t kTicksPerSecond = 10'000'000;

    /// From now on the clock reads startTicks plus whatever Advance adds.
    static void SetFixed(std::int64_t startTicks);
    /// Moves a fixed clock forward (the frame loop calls it with each unscaled delta).
    static void Advance(double seconds);
    /// Any source; an empty function goes back to the real clock.
    static void SetSource(std::function<std::int64_t()> ticksSource);
    /// Back to the real clock.
    static void Reset();
    /// The fixed start time a seed gives: 2025-01-01 00:00 UTC plus up to about 11 days, to the
    /// millisecond.
    static std::int64_t StartTicksForSeed(std::uint64_t seed);
};

} // namespace engine
