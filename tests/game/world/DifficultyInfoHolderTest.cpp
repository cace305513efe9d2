/*
 * Checks that the difficulty table loads from the assets folder and that malformed tables are
 * refused with a useful message. Loading and parsing both return a result holding either the table
 * or an error text, so each test checks ok() before reading the value. A valid table is a list of
 * steps with rising score limits, closed by one final step.
 */
#include "game/world/DifficultyInfoHolder.h"

#include "engine/io/Paths.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>

TEST(DifficultyInfoHolder, TheShippedTableLoadsAndEndsWithAFinalStep) {
    // Load finds its file through this process-wide path, so it must be set first and is reset at
    // the end.
    engine::Paths::SetAssetsDir(testing_support::SourceDir() / "assets");
    auto table = DifficultyInfoHolder::Load();
    ASSERT_TRUE(table.ok()) << table.error();
    const auto& steps = table.value().difficultyInfos;
    ASSERT_GE(steps.size(), 3u);
    // A score limit of zero or less marks the final step, which has no upper limit.
    EXPECT_LE(steps.back().GetScore(), 0);
    EXPECT_EQ(steps.front().GetDifficulty(), 0);
    EXPECT_FLOAT_EQ(steps.front().GetSpeedMultiplier(), 1.0f);
    EXPECT_TRUE(table.value().GetInfo(0).has_value());
    // Valid indexes run from 0 to size - 1; one outside them gives an empty optional.
    EXPECT_FALSE(table.value().GetInfo(static_cast<int>(steps.size())).has_value());
    EXPECT_FALSE(table.value().GetInfo(-1).has_value());
    engine::Paths::Reset();
}

TEST(DifficultyInfoHolder, BadTablesNameTheStepAndTheField) {
    // Pairs a table text with a fragment its error must contain. Limits 50, 40, 0 fail at step 1
    // because 40 does not exceed 50, while 0, 5 fails at step 0 because a final step comes too
    // early.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"difficultyInfos": []})", "no steps"},
        {R"({"difficultyInfos": [{"_maxScore": 10, "_maxDifficulty": 3, "_speedMultiplier": 1}]})",
         "step 0: _maxDifficulty"},
        {R"({"difficultyInfos": [{"_maxScore": 0, "_maxDifficulty": 0, "_speedMultiplier": 0}]})",
         "_speedMultiplier"},
        {R"({"difficultyInfos": [{"_maxScore": 0}, {"_maxScore": 5}]})", "step 0: a final step"},
        {R"({"difficultyInfos": [{"_maxScore": 50}, {"_maxScore": 40}, {"_maxScore": 0}]})",
         "step 1: _maxScore 40"},
        {R"({"difficultyInfos": [{"_maxScore": 50}]})", "last step must be final"},
        {R"({"difficultyInfos": [{"_maxScore": "lots"}]})", "difficultyInfos[0]._maxScore"},
        // Speeds no run can be played at; 1e308 once hung the game.
        {R"({"difficultyInfos": [{"_maxScore": 0, "_speedMultiplier": 1e308}]})", "_speedMultiplier"},
        {R"({"difficultyInfos": [{"_maxScore": 0, "_speedMultiplier": 3e9}]})",
         "_speedMultiplier must be from 0.1 to 10"},
        {R"({"difficultyInfos": [{"_maxScore": 0, "_speedMultiplier": 1e6}]})", "not 1e+06"},
        {R"({"difficultyInfos": [{"_maxScore": 0, "_speedMultiplier": 0.01}]})", "_speedMultiplier"},
        // A misspelt key used to read as the default speed.
        {R"({"difficultyInfos": [{"_maxScore": 0, "_speedMultiplierX": 2}]})",
         "field 'difficultyInfos[0]._speedMultiplierX': unknown key"},
        {R"({"difficultyInfos": [{"_maxScore": 0}], "comment": 1})", "'comment': unknown key"},
        {"", "the file is empty"},
        {"\xFF\xFE{", "not valid JSON"},
    };
    for (const auto& [text, named] : cases) {
        // The second argument is only a label for messages; the text itself is passed in directly.
        auto r = DifficultyInfoHolder::Parse(text, "difficulty.json");
        ASSERT_FALSE(r.ok()) << text;
        EXPECT_NE(r.error().find(named), std::string::npos) << r.error();
        EXPECT_NE(r.error().find("difficulty.json"), std::string::npos) << r.error();
    }
    // The smallest valid table: one final step, with difficulty and speed left to their defaults.
    auto single = DifficultyInfoHolder::Parse(R"({"difficultyInfos": [{"_maxScore": 0}]})", "one.json");
    ASSERT_TRUE(single.ok()) << single.error();
    EXPECT_EQ(single.value().GetInfo(0)->GetScore(), 0);
}
