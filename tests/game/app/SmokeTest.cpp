/*
 * Runs the built game as a separate process and judges it by its exit code and its JSON report.
 * The game's own output is thrown away, so a failure here shows only as a wrong code or report
 * value.
 */
#include "engine/io/Json.h"
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace {

/// Runs the built game with arguments; returns its exit code.
int RunGame(const std::string& args) {
    const std::string cmd =
        (testing_support::BinaryDir() / "game" / "pawbolt").string() + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    // system returns a wait status from which the exit code must be unpacked; -1 means the shell
    // did not exit normally, and no test expects it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Pawbolt, HeadlessEmptySceneRunsAndReports) {
    testing_support::TempDir dir;
    const auto report = dir / "report.json";
    ASSERT_EQ(RunGame("--headless --scene Empty --frames 120 --seed 3 --data-dir " + dir.path().string() +
                      " --report " + report.string()),
              0);
    std::ifstream in(report);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = engine::ParseJson(text.str());
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(parsed.value()["frames"], 120);
    EXPECT_EQ(parsed.value()["scene"], "Empty");
    EXPECT_EQ(parsed.value()["errors"], 0);
    // 120 frames at 60 per second make 2.0 simulated seconds.
    EXPECT_NEAR(parsed.value()["simulatedSeconds"].get<double>(), 2.0, 1e-6);
}

TEST(Pawbolt, BadCommandLinesExitWithTwoAndNoDisplayWithOne) {
    EXPECT_EQ(RunGame("--frames"), 2);
    EXPECT_EQ(RunGame("--headless --no-such-option"), 2);
    EXPECT_EQ(RunGame("--headless --scene NoSuchScene --frames 1"), 2);
    EXPECT_EQ(RunGame("--help"), 0);
    // The command line is well formed here, so the unusable settings path gives 1 and not the 2 of
    // a bad option.
    EXPECT_EQ(RunGame("--headless --frames 2 --scene Empty --settings /nonexistent/settings.json"), 1);
    // Without --headless the game needs a display, and both variables that name one are removed.
    // The shift takes the exit code out of the wait status: 256 >> 8 is 1.
    EXPECT_EQ(std::system(("env -u DISPLAY -u WAYLAND_DISPLAY " +
                           (testing_support::BinaryDir() / "game" / "pawbolt").string() +
                           " --scene Empty --frames 1 >/dev/null 2>&1")
                              .c_str()) >>
                  8,
              1);
}
