#pragma once

#include "engine/core/Application.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

/// A fresh folder under the system's temporary folder, removed again with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

/// Starts a headless engine with its own data folder for each test and shuts it down after.
/// Registers an empty scene "TestScene" and makes it active.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Options for Init; override to change them before SetUp runs Init.
    virtual engine::AppOptions Options() const;

    TempDir _dataDir;
};

/// What a program run by RunTool printed and how it ended.
struct ToolRun {
    int exitCode = -1;  // -1 when it did not run or did not exit normally
    std::string output; // standard output and standard error together
};
/// Runs a program built into the build tree (`relativePath`, such as "tools/pawbolt_synth") with
/// the arguments, waits for it and returns what it printed.
ToolRun RunTool(const std::string& relativePath, const std::string& arguments);
/// Runs engine frames until the condition holds or `limit` frames have run; true when it held.
template <class F> bool RunFramesUntil(F condition, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (condition())
            return true;
        engine::Application::RunFrame();
    }
    return condition();
}

/// The path of a file written next to the test binaries (the built pawbolt program, say).
std::filesystem::path BinaryDir();
std::filesystem::path SourceDir();

} // namespace testing_support
