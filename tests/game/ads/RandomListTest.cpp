/*
 * Checks a weighted random list and a queue that hands out its items in a circle. The list adds up
 * its elements' GetProbability values when built and draws against that stored sum, so a later
 * change of weight counts only after UpdateProbability. The tests that tally draws seed the shared
 * random state first, which makes their counts repeatable.
 */
#include "game/ads/RandomList.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/ads/CycledQueue.h"
#include "game/ads/IRandomElement.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using Services::Ads::Utilites::CycledQueue;
using Services::Ads::Utilites::RandomList;

struct Weighted : Services::Ads::IRandomElement {
    float weight = 0.0f;
    explicit Weighted(float w) : weight(w) {}
    float GetProbability() const override { return weight; }
};

} // namespace

TEST(RandomList, ChoosesByWeightInProportion) {
    engine::Random::InitState(11);
    Weighted a{1.0f}, b{3.0f}, zero{0.0f};
    RandomList<Weighted*> list({&a, &zero, &b});
    EXPECT_FLOAT_EQ(list.probability_sum, 4.0f);
    // The slots count a, zero and b. Weights 1 and 3 of 4 should give about 1000 and 3000 of the
    // 4000 draws; the tolerance of 0.03 is 120 draws.
    int counts[3] = {};
    for (int i = 0; i < 4000; ++i) {
        Weighted* chosen = nullptr;
        ASSERT_TRUE(list.GetRandom(chosen));
        counts[chosen == &a ? 0 : chosen == &zero ? 1 : 2]++;
    }
    EXPECT_EQ(counts[1], 0) << "a weight of 0 is never chosen";
    EXPECT_NEAR(counts[0] / 4000.0, 0.25, 0.03);
    EXPECT_NEAR(counts[2] / 4000.0, 0.75, 0.03);
}

TEST(RandomList, KeepsItsOldSumUntilUpdateProbability) {
    engine::Random::InitState(3);
    Weighted a{1.0f}, b{1.0f};
    RandomList<Weighted*> list({&a, &b});
    a.weight = 3.0f; // the draw still runs over the old total 2: a's running sum 3 always wins
    int firstChosen = 0;
    for (int i = 0; i < 1000; ++i) {
        Weighted* chosen = nullptr;
        ASSERT_TRUE(list.GetRandom(chosen));
        firstChosen += chosen == &a;
    }
    EXPECT_EQ(firstChosen, 1000);
    // The new sum is 3 + 1 = 4, so a's share falls from every draw to three quarters.
    list.UpdateProbability();
    EXPECT_FLOAT_EQ(list.probability_sum, 4.0f);
    firstChosen = 0;
    for (int i = 0; i < 4000; ++i) {
        Weighted* chosen = nullptr;
        ASSERT_TRUE(list.GetRandom(chosen));
        firstChosen += chosen == &a;
    }
    EXPECT_NEAR(firstChosen / 4000.0, 0.75, 0.03);
}

TEST(RandomList, AFailedChoiceLogsAndYieldsTheFirstOrNothing) {
    engine::LogCapture log;
    Weighted a{0.0f}, b{0.0f};
    RandomList<Weighted*> zeros({&a, &b});
    Weighted* chosen = nullptr;
    // A failed draw still writes the first element, so only the return value tells failure from
    // success.
    EXPECT_FALSE(zeros.GetRandom(chosen));
    EXPECT_EQ(chosen, &a);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "RandomList send null"));

    RandomList<Weighted*> empty(std::vector<Weighted*>{});
    // Set to something other than null, so that the null below must have been written by
    // GetRandom.
    chosen = &b;
    EXPECT_FALSE(empty.GetRandom(chosen));
    EXPECT_EQ(chosen, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
}

TEST(CycledQueue, HandsOutInTurnAndWraps) {
    CycledQueue<int> queue({4, 5, 6});
    std::vector<int> out;
    for (int i = 0; i < 5; ++i) {
        int v = 0;
        ASSERT_TRUE(queue.Next(v));
        out.push_back(v);
    }
    EXPECT_EQ(out, (std::vector<int>{4, 5, 6, 4, 5}));
    EXPECT_EQ(queue.GetCurrent(), 6);
    // An index equal to the size is past the end: Next fails and leaves its output alone, and
    // GetCurrent is empty.
    queue.index = 3;
    int v = -1;
    EXPECT_FALSE(queue.Next(v));
    EXPECT_EQ(v, -1);
    EXPECT_FALSE(queue.GetCurrent().has_value());
    CycledQueue<int> empty;
    EXPECT_FALSE(empty.Next(v));
}
