/*
 * Checks how JSON settings are loaded from a base file with an optional override on top, then read
 * back through dotted key paths. Each test writes small files into a temporary directory, loads
 * them and queries the static Settings calls. The loaded values are shared by the whole process,
 * so a test ends with Clear to leave none for the next.
 */
#include "engine/io/Settings.h"

#include "engine/core/Log.h"
#include "tests/support/EngineTest.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace engine;

namespace {
// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before a Load reads it.
void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
} // namespace

TEST(Settings, OverrideFileLaysOverTheBaseKeyByKey) {
    testing_support::TempDir dir;
    Write(dir / "base.json",
          R"({"cloud":{"host":"127.0.0.1","port":8080},"net":{"timeoutSeconds":10.5},"fast":true})");
    Write(dir / "over.json", R"({"cloud":{"port":9090}})");
    ASSERT_TRUE(Settings::Load(dir / "base.json", dir / "over.json").ok());
    EXPECT_EQ(Settings::GetString("cloud.host"), "127.0.0.1");
    EXPECT_EQ(Settings::GetInt("cloud.port"), 9090);
    EXPECT_DOUBLE_EQ(Settings::GetFloat("net.timeoutSeconds"), 10.5);
    EXPECT_TRUE(Settings::GetBool("fast"));
    EXPECT_EQ(Settings::GetInt("missing.key", 7), 7);

    // cloud.host exists but holds text, so GetInt must return the fallback 3 and also warn, naming
    // the key.
    LogCapture log;
    EXPECT_EQ(Settings::GetInt("cloud.host", 3), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cloud.host"));
    Settings::Clear();
}

TEST(Settings, MissingOrMalformedFilesAreErrorsNamingThemAndKeepTheOldValues) {
    testing_support::TempDir dir;
    Write(dir / "good.json", R"({"a":1})");
    Write(dir / "bad.json", R"({"a":)");
    Write(dir / "list.json", R"([1])");
    ASSERT_TRUE(Settings::Load(dir / "good.json").ok());
    // Three ways to fail: JSON that breaks off, valid JSON whose top level is an array, and a file
    // that was never written.
    for (const std::string name : {"bad.json", "list.json", "absent.json"}) {
        const Status s = Settings::Load(dir / name);
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.error().find(name), std::string::npos) << s.error();
    }
    const Status s = Settings::Load(dir / "good.json", dir / "bad.json");
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(Settings::GetInt("a"), 1);
    Settings::Clear();
}

TEST(Settings, AnOverrideWithAKeyTheBaseDoesNotHaveIsRefusedNamingIt) {
    testing_support::TempDir dir;
    Write(dir / "base.json", R"({"cloud":{"host":"127.0.0.1"},"fast":true})");
    Write(dir / "typo.json", R"({"cloud":{"hots":"example.org"}})");
    Write(dir / "top.json", R"({"fsat":false})");
    ASSERT_TRUE(Settings::Load(dir / "base.json").ok());
    // A nested unknown key is reported by its full dotted path, a top-level one by its bare name.
    for (const auto& [file, key] : {std::pair{"typo.json", "cloud.hots"}, std::pair{"top.json", "fsat"}}) {
        const Status s = Settings::Load(dir / "base.json", dir / file);
        ASSERT_FALSE(s.ok()) << file;
        EXPECT_NE(s.error().find(file), std::string::npos) << s.error();
        EXPECT_NE(s.error().find("unknown setting \"" + std::string(key) + "\""), std::string::npos)
            << s.error();
    }
    EXPECT_EQ(Settings::GetString("cloud.host"), "127.0.0.1") << "a refused file changes nothing";
    Settings::Clear();
}
