#include "game/pickups/PickUpObjectFactory.h"

#include "engine/core/Random.h"
#include "game/scenes/PickUpPrefabs.h"

#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

/// The name of what a request gave ("" for nothing).
std::string Got(PickUpObjectFactory& f, PickUpType type) {
    const engine::Prefab* p = f.GetSpawnObject(type);
    return p ? p->name : "";
}

/// Hands out scripted draws and fails the test when one lies outside the bounds asked for.
struct ScriptedDraws {
    std::deque<int> values;
    PickUpObjectFactory::Draw Draw() {
        return [this](int min, int max) {
            EXPECT_FALSE(values.empty()) << "more draws than scripted";
            if (values.empty())
                return min;
            const int v = values.front();
            values.pop_front();
            EXPECT_LE(min, v) << "draw " << v << " asked between " << min << " and " << max;
            EXPECT_LE(v, max) << "draw " << v << " asked between " << min << " and " << max;
            return v;
        };
    }
};

} // namespace

TEST(PickUpObjectFactory, RandomPowerUpChecksUseOneRollAndSkipThePreviousPowerUp) {
    // Each request draws the roll r, then s for every check it reaches: boost (s < r <= s + 75),
    // shield (s < r <= s + 25), magnet (50 < r <= 100); the power-up given last is skipped.
    struct Case {
        const char* what;
        std::vector<int> draws;
        std::vector<std::string> results; // one per request
    };
    const Case cases[] = {
        {"a roll of 25 or less passes no check", {25, 25, 25, 50, 0, 25, 25, 50}, {"", ""}},
        {"a roll above the boost's s gives the boost", {26, 25}, {"Boost"}},
        {"a roll at the boost's s fails it, the shield's takes it", {40, 40, 30}, {"Shield"}},
        {"after a boost, a high roll that fails the shield gives the magnet",
         {26, 25, 90, 25, 50},
         {"Boost", "Magnet"}},
        {"after a boost, a roll failing shield and magnet gives nothing and keeps the boost as the last",
         {26, 25, 40, 50, 50, 90, 25, 50},
         {"Boost", "", "Magnet"}},
        {"after a magnet the magnet check is skipped",
         {26, 25, 90, 25, 50, 60, 75, 75},
         {"Boost", "Magnet", ""}},
        {"after a shield the boost comes again", {40, 40, 30, 100, 25}, {"Shield", "Boost"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto asset = MakePickUpPrefabs();
        ScriptedDraws script{{c.draws.begin(), c.draws.end()}};
        asset->DrawNumber = script.Draw();
        auto run = asset->Clone(); // the spawn controller works on a copy, which keeps the draws
        std::vector<std::string> results;
        for (std::size_t i = 0; i < c.results.size(); ++i)
            results.push_back(Got(static_cast<PickUpObjectFactory&>(*run), PickUpType::RandomBoost));
        EXPECT_EQ(results, c.results);
        EXPECT_TRUE(script.values.empty()) << script.values.size() << " scripted draws left over";
    }
}

TEST(PickUpObjectFactory, SeededPowerUpsNeverComeTwiceInARowAndACopyStartsAfresh) {
    auto asset = MakePickUpPrefabs();
    int nothing = 0;
    std::set<std::string> firsts;
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        engine::Random::InitState(seed);
        auto run = asset->Clone();
        auto& f = static_cast<PickUpObjectFactory&>(*run);
        EXPECT_EQ(f.prevBooster(), PickUpType::RandomBoost);
        std::string last;
        for (int i = 0; i < 20; ++i) {
            const std::string got = Got(f, PickUpType::RandomBoost);
            if (got.empty()) {
                ++nothing;
                continue;
            }
            if (last.empty())
                firsts.insert(got);
            EXPECT_NE(got, last) << "seed " << seed << ", request " << i;
            last = got;
        }
    }
    EXPECT_GT(nothing, 0);
    // The first power-up of a run can be any of the three.
    EXPECT_EQ(firsts, (std::set<std::string>{"Boost", "Magnet", "Shield"}));
}

TEST(PickUpObjectFactory, EachKindGivesItsTemplateAndKindsWithoutOneGiveNothing) {
    auto f = MakePickUpPrefabs();
    const std::pair<int, const char*> cases[] = {
        {1, "Boost"},      {2, "Brocoly"},     {3, "Magnet"},     {4, "Shield"},      {5, ""},
        {6, "GoldenFish"}, {7, "BlueFish"},    {8, "RedFish"},    {9, "PurpleFish"},  {50, "OrangeRound"},
        {51, "GreenBean"}, {52, "BlueSquare"}, {53, "PinkArrow"}, {54, "GoldenStar"}, {100, "Coin"},
        {101, "BigCoin"},  {11, ""},           {49, ""},          {55, ""},           {99, ""},
        {102, ""},         {-1, ""},
    };
    for (const auto& [value, name] : cases)
        EXPECT_EQ(Got(*f, static_cast<PickUpType>(value)), name) << "kind " << value;

    // A list of one cracker always gives that cracker; an empty list gives nothing.
    f->RandomFishCracker = {f->RedFish};
    engine::Random::InitState(3);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Got(*f, PickUpType::RandomFishCracker), "RedFish");
    f->RandomFishCracker.clear();
    EXPECT_EQ(Got(*f, PickUpType::RandomFishCracker), "");
}
