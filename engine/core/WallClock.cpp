#include "engine/core/WallClock.h"

#include <chrono>
#include <cmath>

namespace engine {
namespace {

struct ClockState {
    bool fixed = false;
    std::int64_t fixedTicks = 0;
    double carry = 0.0; // sub-tick remainder of Advance
    std::function<std::int64_t()> source;
};

ClockState& S() {
    static ClockState s;
    return s;
}

} // namespace

std::int64_t WallClock::UtcNowTicks() {
    ClockState& s = S();
    if (s.source)
        return s.source();
    if (s.fixed)
        return s.fixedTicks;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
}

std::int64_t WallClock::UtcNowUnixSeconds() {
    const std::int64_t ticks = UtcNowTicks();
    // Floor division so that times before 1970 still round down.
    return ticks >= 0 ? ticks / kTicksPerSecond : -((-ticks + kTicksPerSecond - 1) / kTicksPerSecond);
}

void WallClock::SetFixed(std::int64_t startTicks) {
    ClockState& s = S();
    s.fixed = true;
    s.fixedTicks = startTicks;
    s.carry = 0.0;
}

void WallClock::Advance(double seconds) {
    ClockState& s = S();
    if (!s.fixed || seconds <= 0.0)
        return;
    const double ticks = seconds * static_cast<double>(kTicksPerSecond) + s.carry;
    const double whole = std::floor(ticks);
    s.carry = ticks - whole;
    s.fixedTicks += static_cast<std::int64_t>(whole);
}

void WallClock::SetSource(std::function<std::int64_t()> ticksSource) { S().source = std::move(ticksSource); }

void WallClock::Reset() { S() = ClockState{}; }

std::int64_t WallClock::StartTicksForSeed(std::uint64_t seed) {
    constexpr std::int64_t kStart2025 = 1735689600; // 2025-01-01 00:00:00 UTC
    const auto offsetSeconds = static_cast<std::int64_t>(seed % 1'000'000u);
    // The sub-second part comes from the seed too: code that reseeds from the clock's
    // milliseconds would otherwise draw the same numbers for every seed.
    const auto offsetMilliseconds = static_cast<std::int64_t>((seed * 2'654'435'761u) % 1000u);
    return (kStart2025 + offsetSeconds) * kTicksPerSecond + offsetMilliseconds * (kTicksPerSecond / 1000);
}

} // namespace engine
