#include "engine/io/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "tests/support/EngineTest.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace engine;

namespace {
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db")); }
    void TearDown() override { PlayerPrefs::Close(); }
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db"));
    }
    testing_support::TempDir _dir;
};
} // namespace

TEST_F(PlayerPrefsTest, UnsavedValuesAreVisibleAndOnlySavedOnesSurviveAReopen) {
    PlayerPrefs::SetString("playerSave.zorv", "{\"a\":1}");
    PlayerPrefs::SetString("draft", "x");
    EXPECT_EQ(PlayerPrefs::GetString("playerSave.zorv"), "{\"a\":1}");
    EXPECT_TRUE(PlayerPrefs::HasKey("draft"));
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetString("unsaved", "y");
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("playerSave.zorv"), "{\"a\":1}");
    EXPECT_FALSE(PlayerPrefs::HasKey("unsaved"));
    EXPECT_EQ(PlayerPrefs::GetString("unsaved", "fallback"), "fallback");
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllTakeEffectAtOnceAndPersistOnSave) {
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::SetString("b", "2");
    PlayerPrefs::SetString("empty", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("b"), "2");
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("c", "3");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetString("c"), "3");
}

TEST_F(PlayerPrefsTest, AFileThatIsNotADatabaseIsKeptAsideAndAFreshStoreBegins) {
    PlayerPrefs::Close();
    const std::string garbage = "this is not a database, but somebody's bytes\n" + std::string(5000, 'x');
    std::ofstream(_dir / "prefs.db", std::ios::binary) << garbage;
    LogCapture log;
    ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a readable database"));
    EXPECT_FALSE(PlayerPrefs::HasKey("anything"));
    PlayerPrefs::SetString("k", "v");
    EXPECT_TRUE(PlayerPrefs::Save());
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(_dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("prefs.db.corrupt-", 0) == 0) {
            ++kept;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, garbage);
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(PlayerPrefsTest, AProcessKilledWhileSavingLeavesEveryKeyOldOrNew) {
    PlayerPrefs::Close();
    constexpr int kKeys = 20;
    const auto file = _dir / "prefs.db";
    for (int round = 0; round < 3; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves generation after generation of every key until it is killed.
            if (!PlayerPrefs::Open(file))
                _exit(3);
            for (int generation = 0;; ++generation) {
                for (int k = 0; k < kKeys; ++k)
                    PlayerPrefs::SetString("key" + std::to_string(k), "gen" + std::to_string(generation));
                if (!PlayerPrefs::Save())
                    _exit(4);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

        ASSERT_TRUE(PlayerPrefs::Open(file));
        // One transaction per generation: all keys agree on the last committed generation.
        const std::string first = PlayerPrefs::GetString("key0");
        ASSERT_EQ(first.rfind("gen", 0), 0u) << "round " << round;
        for (int k = 1; k < kKeys; ++k)
            EXPECT_EQ(PlayerPrefs::GetString("key" + std::to_string(k)), first) << "key" << k;
        PlayerPrefs::Close();
    }
}
