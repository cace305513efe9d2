#include "engine/core/Random.h"

namespace engine {
namespace {

struct State {
    std::uint32_t x = 123456789u, y = 362436069u, z = 521288629u, w = 88675123u;
};

State& S() {
    static State s;
    return s;
}

} // namespace

void Random::InitState(std::uint32_t seed) {
    // Spread the seed over the four words so that nearby seeds give unrelated sequences.
    State& s = S();
    s.x = seed;
    s.y = s.x * 1812433253u + 1u;
    s.z = s.y * 1812433253u + 1u;
    s.w = s.z * 1812433253u + 1u;
    if ((s.x | s.y | s.z | s.w) == 0)
        s.w = 88675123u;
}

std::uint32_t Random::NextUInt() {
    State& s = S();
    const std::uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

int Random::Range(int min, int max) {
    if (max <= min)
        return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(NextUInt() % span));
}

float Random::value() {
    // 23 bits so that both 0 and 1 are reachable exactly.
    return static_cast<float>(NextUInt() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu);
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

} // namespace engine
