/*
 * Gives tests a scratch folder that lives as long as its object, an engine started and stopped
 * around each test, and a way to run a built program and capture what it prints. The fixture holds
 * its data folder as a member, so the folder exists before SetUp starts the engine and is deleted
 * only after TearDown has shut the engine down.
 */
#include "tests/support/EngineTest.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/WallClock.h"
#include "engine/io/Paths.h"

#include <array>
#include <cstdio>
#include <random>
#include <sys/wait.h>

namespace testing_support {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("pawbolt-test-" + std::to_string(rd()) + std::to_string(attempt));
        std::error_code ec;
        // create_directory returns false when the name is already taken, so a folder made by
        // another run is not adopted; the next attempt draws a new number.
        if (std::filesystem::create_directory(candidate, ec)) {
            _path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

engine::AppOptions EngineTest::Options() const {
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = _dataDir.path().string();
    o.scene = "TestScene";
    o.logLevel = engine::LogLevel::Warning;
    return o;
}

void EngineTest::SetUp() {
    engine::Log::ResetCounts();
    engine::SceneManager::RegisterScene("TestScene", [](engine::Scene&) {});
    engine::Paths::SetAssetsDir(SourceDir() / "assets");
    const engine::Status st = engine::Application::Init(Options());
    ASSERT_TRUE(st.ok()) << st.error();
}

void EngineTest::TearDown() {
    engine::Application::Shutdown();
    engine::Paths::Reset();
}

ToolRun RunTool(const std::string& relativePath, const std::string& arguments) {
    const std::string command = (BinaryDir() / relativePath).string() + " " + arguments + " 2>&1";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        run.output += buffer.data();
    const int status = pclose(pipe);
    // pclose returns a wait status, not an exit code, so the code has to be unpacked from it.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::filesystem::path BinaryDir() { return PAWBOLT_BINARY_DIR; }
std::filesystem::path SourceDir() { return PAWBOLT_SOURCE_DIR; }

} // namespace testing_support
