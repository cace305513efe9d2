/*
 * Checks where the program looks for its player folders and its assets under different
 * environments. ScopedEnv objects set or unset variables for a block, and the tests ask Paths for
 * folders inside it. Answers change from block to block without a Reset, so they have to follow
 * the environment at the time of the call.
 */
#include "engine/io/Paths.h"

#include "tests/support/EngineTest.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using engine::Paths;

namespace {

/// Sets (or, with nullopt, unsets) an environment variable for one test and puts it back after.
class ScopedEnv {
public:
    // The old value is copied before the change, since setenv or unsetenv may invalidate the
    // pointer from getenv. The name is kept only as a pointer, so it must outlive the object, as a
    // literal does.
    ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
        if (const char* old = std::getenv(name))
            _old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again rather than left empty.
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    const char* _name;
    std::optional<std::string> _old;
};

} // namespace

TEST(Paths, PlayerFoldersFollowTheXdgVariablesAndFallBackUnderHome) {
    // Reset at both ends keeps folders set by code from passing between tests.
    Paths::Reset();
    ScopedEnv home("HOME", "/home/cat");
    {
        ScopedEnv data("XDG_DATA_HOME", "/xdg/data");
        ScopedEnv config("XDG_CONFIG_HOME", "/xdg/config");
        ScopedEnv state("XDG_STATE_HOME", "/xdg/state");
        EXPECT_EQ(Paths::DataDir(), "/xdg/data/pawbolt");
        EXPECT_EQ(Paths::ConfigDir(), "/xdg/config/pawbolt");
        EXPECT_EQ(Paths::StateDir(), "/xdg/state/pawbolt");
    }
    // Unset, empty or relative (which the XDG rules say to ignore): the defaults under HOME.
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""),
          std::optional<std::string>("relative/data")}) {
        // All three variables get the same value in a round and are restored before the next one
        // begins.
        ScopedEnv data("XDG_DATA_HOME", value);
        ScopedEnv config("XDG_CONFIG_HOME", value);
        ScopedEnv state("XDG_STATE_HOME", value);
        EXPECT_EQ(Paths::DataDir(), "/home/cat/.local/share/pawbolt");
        EXPECT_EQ(Paths::ConfigDir(), "/home/cat/.config/pawbolt");
        EXPECT_EQ(Paths::StateDir(), "/home/cat/.local/state/pawbolt");
    }
    Paths::SetDataDir("/chosen");
    EXPECT_EQ(Paths::DataDir(), "/chosen");
    Paths::Reset();
}

TEST(Paths, AssetsComeFromTheEnvironmentElseTheSourceTreeUnlessItIsIgnored) {
    Paths::Reset();
    {
        ScopedEnv env("PAWBOLT_ASSETS_DIR", "/somewhere/assets");
        EXPECT_EQ(Paths::AssetsDir(), "/somewhere/assets");
        EXPECT_EQ(Paths::AssetsOrigin(), "environment");
        EXPECT_EQ(Paths::Asset("data/settings.json"), "/somewhere/assets/data/settings.json");
        EXPECT_EQ(Paths::Asset("/abs/table.json"), "/abs/table.json") << "an absolute path stands as it is";
    }
    // Unset for the rest of the test, so a value in the developer's own shell cannot decide the
    // result.
    ScopedEnv env("PAWBOLT_ASSETS_DIR", std::nullopt);
    // The test programs are not installed: the developer's fallback is what they find.
    EXPECT_EQ(Paths::AssetsOrigin(), "source tree");
    EXPECT_EQ(Paths::AssetsDir(), testing_support::SourceDir() / "assets");
    EXPECT_EQ(Paths::GeneratedDir(), testing_support::BinaryDir() / "generated");
    {
        // With the variable unset and the source tree ignored, no source is left, and the answer
        // is an empty path with the origin "none".
        ScopedEnv hidden("PAWBOLT_IGNORE_SOURCE_TREE", "1");
        EXPECT_TRUE(Paths::AssetsDir().empty());
        EXPECT_TRUE(Paths::GeneratedDir().empty());
        EXPECT_EQ(Paths::AssetsOrigin(), "none");
    }
    Paths::SetAssetsDir("/set/by/code");
    EXPECT_EQ(Paths::AssetsDir(), "/set/by/code");
    EXPECT_EQ(Paths::AssetsOrigin(), "set");
    Paths::Reset();
}
