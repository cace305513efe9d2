#include "engine/io/Json.h"
#include "game/world/DifficultyInfoHolder.h"
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Runs the built game; returns its exit code.
int RunGame(const std::string& args, const std::string& env = "") {
    const std::string cmd = env + " " + (testing_support::BinaryDir() / "game" / "pawbolt").string() + " " +
                            args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

engine::Json ReadReport(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = engine::ParseJson(text.str());
    return parsed.ok() ? parsed.value() : engine::Json();
}

} // namespace

// The pattern checker as a test: every shipped pattern, at every speed of the difficulty table,
// played by the autopilot without a hit or a fall. One process per speed, side by side.
TEST(PatternChecker, EveryShippedPatternPassesAtEverySpeed) {
    testing_support::TempDir dir;
    auto table = DifficultyInfoHolder::Parse(
        [] {
            std::ifstream in(testing_support::SourceDir() / "assets" / "data" / "difficulty.json");
            std::stringstream s;
            s << in.rdbuf();
            return s.str();
        }(),
        "difficulty.json");
    ASSERT_TRUE(table.ok()) << table.error();
    std::set<float> speeds;
    for (const DifficultyInfo& step : table.value().difficultyInfos)
        speeds.insert(step.GetSpeedMultiplier());
    std::vector<std::pair<float, std::future<int>>> runs;
    for (float speed : speeds) {
        const fs::path report = dir / ("check_" + std::to_string(speed) + ".json");
        const std::string args = "--headless --no-render --check-patterns --check-speeds " +
                                 std::to_string(speed) + " --data-dir " + dir.path().string() + " --report " +
                                 report.string();
        runs.emplace_back(speed, std::async(std::launch::async, [args] { return RunGame(args); }));
    }
    std::size_t patterns = 0;
    for (auto& [speed, run] : runs) {
        EXPECT_EQ(run.get(), 0) << "speed " << speed;
        const engine::Json report = ReadReport(dir / ("check_" + std::to_string(speed) + ".json"));
        ASSERT_TRUE(report.contains("patternCheck")) << "speed " << speed;
        EXPECT_EQ(report["patternCheck"]["failed"], 0) << report["patternCheck"].dump(1);
        for (const auto& r : report["patternCheck"]["results"])
            EXPECT_TRUE(r["passed"].get<bool>()) << r.dump();
        patterns = report["patternCheck"]["runs"].get<std::size_t>();
    }
    EXPECT_GE(patterns, 29u); // start, tutorial, 8 + 8 + 8 and 3 rewards at least
}

namespace {

/// The game's assets in a temporary folder, with its own copy of the patterns (so that a test
/// can add one).
void CopyAssets(const fs::path& assets) {
    const fs::path real = testing_support::SourceDir() / "assets";
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "patterns")
            fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    fs::create_directory(assets / "patterns");
    for (const auto& entry : fs::directory_iterator(real / "patterns"))
        fs::copy_file(entry.path(), assets / "patterns" / entry.path().filename());
}

/// Checks the named patterns at the given speeds with the assets in that folder; the report.
engine::Json CheckWith(const testing_support::TempDir& assets, const std::string& only,
                       const std::string& speeds, int expectedExit) {
    const fs::path report = assets / "report.json";
    EXPECT_EQ(RunGame("--headless --no-render --check-patterns --check-only " + only + " --check-speeds " +
                          speeds + " --data-dir " + assets.path().string() + " --report " + report.string(),
                      "PAWBOLT_ASSETS_DIR=" + assets.path().string()),
              expectedExit);
    return ReadReport(report);
}

} // namespace

TEST(PatternChecker, APatternThatLoopsAfterAContinueFailsTheCheck) {
    // Falling platforms carry the hero over a pit once; after a death at the sign behind them
    // he comes back over the pit they have left, and dies again, as often as he is saved.
    testing_support::TempDir assets;
    CopyAssets(assets.path());
    std::ofstream(assets / "patterns" / "loop_pit.json") << R"({"Difficulty": "Hard", "PatternSizeX": 26,
      "platforms": [{"PlatformType": "DoubleStaticPlatform", "Position": [3, 0]},
                    {"PlatformType": "FallingPlatform", "Position": [7.5, 0]},
                    {"PlatformType": "FallingPlatform", "Position": [10.5, 0]},
                    {"PlatformType": "FallingPlatform", "Position": [13.5, 0]},
                    {"PlatformType": "TripleStaticPlatform", "Position": [19.5, 0]},
                    {"PlatformType": "SingleStaticPlatform", "Position": [24.5, 0]}],
      "obstacles": [{"Obsticle": "Sign", "Position": [18.5, 0]}]})";
    const engine::Json r = CheckWith(assets, "loop_pit", "1.45", 1);
    ASSERT_TRUE(r.contains("patternCheck")) << r.dump(1);
    int plain = 0, loops = 0;
    for (const auto& result : r["patternCheck"]["results"]) {
        if (!result.contains("continueAt")) {
            ++plain;
            EXPECT_TRUE(result["passed"].get<bool>()) << result.dump(); // it can be passed at all
        } else if (!result["passed"].get<bool>()) {
            EXPECT_TRUE(result["diedThere"].get<bool>()) << result.dump();
            EXPECT_NE(result["reason"].get<std::string>().find("died again after the continue"),
                      std::string::npos)
                << result.dump();
            ++loops;
        }
    }
    EXPECT_EQ(plain, 1);
    EXPECT_GE(loops, 1);
}

TEST(PatternChecker, ChecksWithoutADisplayAndWithoutHeadless) {
    testing_support::TempDir dir;
    EXPECT_EQ(
        RunGame("--check-patterns --check-only easy_bins --check-speeds 1 --data-dir " + dir.path().string(),
                "env -u DISPLAY -u WAYLAND_DISPLAY"),
        0);
}

TEST(PatternChecker, APatternThatCannotBePassedFailsTheCheck) {
    // The game's assets, with one more pattern: a gap no jump crosses.
    testing_support::TempDir assets;
    CopyAssets(assets.path());
    std::ofstream(assets / "patterns" / "impossible_gap.json")
        << R"({"Difficulty": "Hard", "PatternSizeX": 30,
      "platforms": [{"PlatformType": "TripleStaticPlatform", "Position": [4.5, 0]},
                    {"PlatformType": "TripleStaticPlatform", "Position": [25.5, 0]}]})";
    const engine::Json r = CheckWith(assets, "impossible_gap,easy_bins", "1", 1);
    ASSERT_TRUE(r.contains("patternCheck")) << r.dump(1);
    // One plain run of each, and runs with a continue at their hazards: all of the impossible
    // gap's fail, all of easy_bins' pass.
    int plain = 0;
    for (const auto& result : r["patternCheck"]["results"]) {
        plain += result.contains("continueAt") ? 0 : 1;
        EXPECT_EQ(result["passed"].get<bool>(), result["pattern"] == "easy_bins") << result.dump();
    }
    EXPECT_EQ(plain, 2);
    EXPECT_GT(r["patternCheck"]["results"].size(), 2u);
}

TEST(PatternChecker, APortalMustBeRiddenNotOnlySurvived) {
    // The same street twice: one portal stands on it, where the running hero enters it; the
    // other floats above his head, where nothing makes him jump, so he runs under it.
    testing_support::TempDir assets;
    CopyAssets(assets.path());
    const auto write = [&](const std::string& name, const std::string& entry) {
        std::ofstream(assets / "patterns" / (name + ".json"))
            << R"({"Difficulty": "Reward", "PatternSizeX": 20,
      "platforms": [{"PlatformType": "TripleStaticPlatform", "Position": [4.5, 0]},
                    {"PlatformType": "TripleStaticPlatform", "Position": [13.5, 0]},
                    {"PlatformType": "SingleStaticPlatform", "Position": [19.5, 0]}],
      "portals": [{"Entry": )" +
                   entry + R"(, "Exit": [12, 0]}]})";
    };
    write("portal_on_street", "[6, 0]");
    write("portal_overhead", "[6, 3]");
    const engine::Json r = CheckWith(assets, "portal_on_street,portal_overhead", "1", 1);
    ASSERT_TRUE(r.contains("patternCheck")) << r.dump(1);
    int plain = 0;
    for (const auto& result : r["patternCheck"]["results"]) {
        if (result.contains("continueAt"))
            continue;
        ++plain;
        if (result["pattern"] == "portal_on_street") {
            EXPECT_TRUE(result["passed"].get<bool>()) << result.dump();
        } else {
            EXPECT_FALSE(result["passed"].get<bool>()) << result.dump();
            EXPECT_NE(result["reason"].get<std::string>().find("the portal at x 6.0 was never taken"),
                      std::string::npos)
                << result.dump();
        }
    }
    EXPECT_EQ(plain, 2);
}
