#pragma once

#include <cstdint>

namespace engine {

/// The engine's global seeded generator (xorshift128). The same seed gives the same sequence on
/// every platform. Main thread only.
class Random {
public:
    static void InitState(std::uint32_t seed);
    /// An integer in [min, max): the upper bound is excluded. Returns min when max <= min.
    static int Range(int min, int max);
    /// A float in [min, max]: both ends included.
    static float Range(float min, float max);
    /// A float in [0, 1], both ends included.
    static float value();
    /// The next raw 32-bit output.
    static std::uint32_t NextUInt();
};

} // namespace engine
