// The built game given the inputs a bad-input probe found faults with: each must end in a clear
// error naming the file (or option) and an exit code that says so, never a hang or an abort.
#include "engine/io/Json.h"
#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output; // standard output and error together
};

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class BadInputTest : public ::testing::Test {
protected:
    /// Runs the built game headless with a data folder of its own; `prefix` goes before the
    /// program (environment settings, `timeout`).
    Outcome Run(const std::string& args, const std::string& prefix = "") {
        const auto log = _dir / "output.txt";
        const std::string cmd = prefix + " " + (testing_support::BinaryDir() / "game" / "pawbolt").string() +
                                " --headless --data-dir " + Quote((_dir / "data").string()) + " " + args +
                                " >" + Quote(log.string()) + " 2>&1";
        const int status = std::system(cmd.c_str());
        Outcome o;
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        o.output = ReadAll(log);
        return o;
    }
    std::filesystem::path Write(const std::string& name, const std::string& text) {
        const auto file = _dir / name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    /// The report the run wrote, parsed; fails the test when it is not JSON.
    engine::Json Report() {
        auto parsed = engine::ParseJson(ReadAll(_dir / "report.json"));
        EXPECT_TRUE(parsed.ok()) << parsed.error();
        return parsed.ok() ? parsed.value() : engine::Json();
    }
    std::string ReportArg() { return " --report " + Quote((_dir / "report.json").string()); }

    testing_support::TempDir _dir;
};

} // namespace

TEST_F(BadInputTest, ABadDifficultyTableExitsWithOneAndTheReportIsStillWritten) {
    // A table starting with the bytes FF FE once aborted the report (exit 134, empty file).
    const auto utf16 = Write("table.json", "\xFF\xFE{\"difficultyInfos\":[]}");
    Outcome o =
        Run("--scene MainScene --frames 30 --difficulty-table " + Quote(utf16.string()) + ReportArg());
    EXPECT_EQ(o.exitCode, 1) << o.output;
    EXPECT_NE(o.output.find("table.json"), std::string::npos) << o.output;
    EXPECT_GE(Report()["errors"].get<int>(), 1);

    // The same through a path holding a byte that is not UTF-8.
    o = Run("--scene MainScene --frames 30 --difficulty-table " + Quote((_dir / "t\xFFx.json").string()) +
            ReportArg());
    EXPECT_EQ(o.exitCode, 1) << o.output;
    EXPECT_FALSE(Report().is_null());
    EXPECT_EQ(o.output.find("looked in"), std::string::npos)
        << "an absolute path was not looked for in assets";

    // A speed no run can play (it used to hang the game), and a misspelt key.
    for (const char* text : {R"({"difficultyInfos":[{"_maxScore":0,"_speedMultiplier":1e308}]})",
                             R"({"difficultyInfos":[{"_maxScore":0,"_speedMultiplierX":2}]})"}) {
        const auto file = Write("speed.json", text);
        o = Run("--scene MainScene --frames 600 --difficulty-table " + Quote(file.string()),
                "timeout -k 5 60");
        EXPECT_EQ(o.exitCode, 1) << text << "\n" << o.output;
        EXPECT_NE(o.output.find("_speedMultiplier"), std::string::npos) << o.output;
    }
}

TEST_F(BadInputTest, OptionsWithBadValuesSayWhatTheyNeed) {
    Outcome o = Run("--check-patterns --check-speeds 11");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.output.find("from 0.1 to 10"), std::string::npos) << o.output;
    o = Run("--difficulty-table ''");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.output.find("--difficulty-table: needs a file"), std::string::npos) << o.output;
}

TEST_F(BadInputTest, AScreenshotThatCannotBeWrittenExitsWithOne) {
    const auto notAFolder = Write("file", "x");
    for (const std::string& target : {std::string("/dev/full"), (notAFolder / "shot.png").string()}) {
        const Outcome o = Run("--scene Empty --frames 3 --screenshot " + Quote(target));
        EXPECT_EQ(o.exitCode, 1) << target << "\n" << o.output;
        EXPECT_NE(o.output.find("cannot write screenshot"), std::string::npos) << o.output;
        EXPECT_EQ(o.output.find("screenshot written"), std::string::npos) << o.output;
    }
    const Outcome ok = Run("--scene Empty --frames 3 --screenshot " + Quote((_dir / "shot.png").string()));
    EXPECT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_GT(std::filesystem::file_size(_dir / "shot.png"), 100u);
}

TEST_F(BadInputTest, ADesignerFileWithAnUnknownKeyStopsAHeadlessRunWithOne) {
    // A copy of the shipped data with one misspelt key in one file at a time. Animators,
    // armature, mixer, sound table and difficulty table used to pass such keys over (and a
    // missing or bad one of them logged an error and exited 0).
    const char* const files[] = {
        "animators/pickup_cracker.json", "armatures/Hero.json",  "data/mixer.json",
        "data/sounds_MainScene.json",    "data/difficulty.json", "patterns/start_street.json"};
    for (const std::string file : files) {
        SCOPED_TRACE(file);
        const auto assets = _dir / "assets";
        std::filesystem::remove_all(assets);
        std::filesystem::copy(testing_support::SourceDir() / "assets", assets,
                              std::filesystem::copy_options::recursive);
        std::string text = ReadAll(assets / file);
        const auto brace = text.find('{');
        ASSERT_NE(brace, std::string::npos);
        text.insert(brace + 1, "\"speeed\": 2, ");
        std::ofstream(assets / file, std::ios::binary | std::ios::trunc) << text;
        const Outcome o = Run("--scene MainScene --autoplay --frames 300 --seed 4",
                              "PAWBOLT_ASSETS_DIR=" + Quote(assets.string()));
        EXPECT_EQ(o.exitCode, 1) << o.output;
        EXPECT_NE(o.output.find(file), std::string::npos) << o.output;
        EXPECT_NE(o.output.find("speeed"), std::string::npos) << o.output;
    }
}

TEST_F(BadInputTest, SigtermEndsAHeadlessRunThatWouldNeverStop) {
    // --frames 0 runs until the game quits; SIGTERM must end it, with its report. The signal goes
    // once the run is under way (the balance record is fetched in its first frame), however
    // slowly a loaded machine starts it.
    const auto log = _dir / "term.txt";
    const std::string program = (testing_support::BinaryDir() / "game" / "pawbolt").string();
    const std::string script =
        Quote(program) + " --headless --data-dir " + Quote((_dir / "data").string()) +
        " --scene MainScene --autoplay --frames 0" + ReportArg() + " >" + Quote(log.string()) +
        " 2>&1 & pid=$!; for i in $(seq 600); do grep -q 'Fetched' " + Quote(log.string()) +
        " && break; sleep 0.1; done; sleep 0.5; kill -TERM $pid; wait $pid";
    const int status = std::system(("timeout -k 10 120 bash -c " + Quote(script)).c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadAll(log);
    EXPECT_GT(Report()["frames"].get<int>(), 0);
}
