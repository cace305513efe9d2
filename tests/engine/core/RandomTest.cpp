/*
 * Checks that random draws repeat for a seed and keep to their ranges, and that the clock can be
 * fixed, advanced and replaced by a test. Both are global, so each test sets the state it needs.
 */
#include "engine/core/Random.h"

#include "engine/core/WallClock.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

using namespace engine;

TEST(Random, SameSeedGivesTheSameSequence) {
    auto draw = [](std::uint32_t seed) {
        Random::InitState(seed);
        std::vector<int> v;
        for (int i = 0; i < 20; ++i)
            v.push_back(Random::Range(0, 1000));
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
}

TEST(Random, IntegerRangeExcludesTheUpperBoundAndFloatRangeIncludesBoth) {
    Random::InitState(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(Random::Range(0, 6));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
    // An empty range returns its lower bound.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(-3, -2), -3);
    for (int i = 0; i < 2000; ++i) {
        const float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_FLOAT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(WallClock, SeedsGiveDifferentMilliseconds) {
    // Code that reseeds from the clock's milliseconds must see the seed in them.
    std::set<std::int64_t> milliseconds;
    // Dividing by 10,000 turns ticks into milliseconds, and the remainder keeps the part within a
    // second.
    for (std::uint64_t seed = 1; seed <= 20; ++seed)
        milliseconds.insert(WallClock::StartTicksForSeed(seed) / 10'000 % 1000);
    EXPECT_GE(milliseconds.size(), 15u);
}

TEST(WallClock, FixedClockAdvancesWithSimulatedTime) {
    const std::int64_t start = WallClock::StartTicksForSeed(9);
    WallClock::SetFixed(start);
    EXPECT_EQ(WallClock::UtcNowTicks(), start);
    for (int i = 0; i < 60; ++i)
        WallClock::Advance(1.0 / 60.0);
    EXPECT_NEAR(static_cast<double>(WallClock::UtcNowTicks() - start), 1e7, 2.0);
    WallClock::Advance(0.001);
    // The 60 advances add 10,000,000 ticks and the last 0.001 s adds 10,000.
    EXPECT_EQ(WallClock::UtcNowUnixSeconds(), (start + 10'010'000) / WallClock::kTicksPerSecond);
    WallClock::SetSource([] { return std::int64_t{-5}; });
    // Plain integer division of -5 would give 0; rounding down gives -1.
    EXPECT_EQ(WallClock::UtcNowUnixSeconds(), -1); // floors before 1970
    // Returns to the real clock, also for later tests.
    WallClock::Reset();
    EXPECT_GT(WallClock::UtcNowUnixSeconds(), 1'700'000'000);
}
