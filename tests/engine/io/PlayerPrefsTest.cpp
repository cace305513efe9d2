/*
 * Tests the key-value store that PlayerPrefs keeps in an SQLite file. Setting and deleting show at
 * once in memory, but only a successful Save makes them last, which the tests prove by closing and
 * opening the same file again. The later tests damage the file, kill a process in the middle of
 * saving and hold the database locked from a second connection. In each of these, saved data must
 * stay whole, and a change that could not be written must wait for a later save.
 */
#include "engine/io/PlayerPrefs.h"

#include "engine/core/Log.h"
#include "engine/core/WallClock.h"
#include "tests/support/EngineTest.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace engine;

namespace {
class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db")); }
    // Also runs after tests that have already closed the store, so Close has to accept being
    // called twice.
    void TearDown() override { PlayerPrefs::Close(); }
    // Drops what was not saved and reads the file anew. A failed assertion here ends only this
    // helper, not the test that called it.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db"));
    }
    // Lives longer than the open store: it is built before SetUp and destroyed after TearDown.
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
    // An empty value is still a stored key, and HasKey tells it apart from a missing one.
    PlayerPrefs::SetString("empty", "");
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_EQ(PlayerPrefs::GetString("b"), "2");
    // The deletion and the new key go into the same Save, which must keep their order: b is gone
    // and c, set afterwards, stays.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::SetString("c", "3");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    ASSERT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    EXPECT_EQ(PlayerPrefs::GetString("c"), "3");
}

TEST_F(PlayerPrefsTest, AFileThatIsNotADatabaseIsKeptAsideAndAFreshStoreBegins) {
    // The store must let go of the file before the test overwrites it.
    PlayerPrefs::Close();
    const std::string garbage = "this is not a database, but somebody's bytes\n" + std::string(5000, 'x');
    // The temporary stream is closed at the end of this statement, so all the bytes are in the
    // file before Open reads it.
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
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (name.rfind("prefs.db.corrupt-", 0) == 0) {
            ++kept;
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses keep the compiler from reading this line as a function
            // declaration.
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, garbage);
        }
    }
    EXPECT_EQ(kept, 1);
}

TEST_F(PlayerPrefsTest, ASecondCorruptStoreInTheSameSecondKeepsBothCopies) {
    // A --seed run fixes the clock, and two starts in one second read the same whole second:
    // both gave the same name, and the second copy replaced the first.
    WallClock::SetFixed(WallClock::StartTicksForSeed(7));
    const std::string first = "first broken store " + std::string(4000, 'a');
    const std::string second = "second broken store " + std::string(4000, 'b');
    // Each round overwrites the store, the second one the fresh store begun after the first, so
    // two copies are set aside under the same fixed clock.
    for (const std::string& garbage : {first, second}) {
        PlayerPrefs::Close();
        std::ofstream(_dir / "prefs.db", std::ios::binary | std::ios::trunc) << garbage;
        ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db"));
    }
    // The fixed clock is global and would carry over into other tests.
    WallClock::Reset();
    // A set, because directory order is not defined. If one copy had replaced the other, it would
    // hold one entry instead of two.
    std::set<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(_dir.path())) {
        if (entry.path().filename().string().rfind("prefs.db.corrupt-", 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        kept.insert(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
    EXPECT_EQ(kept, (std::set<std::string>{first, second}));
}

TEST_F(PlayerPrefsTest, AProcessKilledWhileSavingLeavesEveryKeyOldOrNew) {
    // SQLite connections must not be carried across a fork, so the parent closes its own first and
    // the child opens another.
    PlayerPrefs::Close();
    constexpr int kKeys = 20;
    const auto file = _dir / "prefs.db";
    for (int round = 0; round < 3; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child leaves only through _exit or the kill, so it never returns into the test
        // runner or runs the parent's clean-up.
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
        // Waits of 150, 220 and 290 ms let the kill land at different points of a save, with time
        // for at least one generation to be committed first.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 70 * round));
        kill(child, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone before the file is opened. The status also tells
        // the kill from the child's own exits, 3 for a failed open and 4 for a failed save.
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);

        ASSERT_TRUE(PlayerPrefs::Open(file));
        // One transaction per generation: all keys agree on the last committed generation.
        const std::string first = PlayerPrefs::GetString("key0");
        // Fails when no generation was committed before the kill, since the comparison below would
        // then prove nothing.
        ASSERT_EQ(first.rfind("gen", 0), 0u) << "round " << round;
        for (int k = 1; k < kKeys; ++k)
            EXPECT_EQ(PlayerPrefs::GetString("key" + std::to_string(k)), first) << "key" << k;
        PlayerPrefs::Close();
    }
}

TEST_F(PlayerPrefsTest, ALockedStoreDoesNotHoldUpASaveAndTheChangesAreSavedOnceItIsFree) {
    // Another program holds the store locked, as a second copy of the game or a backup tool may.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((_dir / "prefs.db").c_str(), &other), SQLITE_OK);
    // Takes the write lock at once, without waiting for a first write, and holds it until the
    // COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);

    PlayerPrefs::SetString("playerSave.zorv", "{\"Coins\":7}");
    LogCapture log;
    const auto before = std::chrono::steady_clock::now();
    // Both saves fail at once and keep the change in memory; the second must not log the same
    // warning again.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::Save());
    // Each save used to wait the whole 2 s lock timeout on the main thread.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one warning per lock";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "locked by another program"));
    EXPECT_EQ(PlayerPrefs::GetString("playerSave.zorv"), "{\"Coins\":7}") << "the change is still there";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    // No value is set again here: this Save writes the change that the failed ones left waiting.
    EXPECT_TRUE(PlayerPrefs::Save());
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("playerSave.zorv"), "{\"Coins\":7}");
    sqlite3_close(other);
}

TEST_F(PlayerPrefsTest, AChangeLeftByALockedSaveIsWrittenAtExitOnceTheLockClears) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((_dir / "prefs.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    PlayerPrefs::SetString("k", "v");
    EXPECT_FALSE(PlayerPrefs::Save());
    // The other program lets go while the game is on its way out.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    });
    // Here the save has to outlast a lock that clears after about 200 ms, whereas the plain Save
    // above gives up at once.
    EXPECT_TRUE(PlayerPrefs::SaveBeforeExit());
    // Joined before the connection is closed, because the thread still uses it for its COMMIT.
    release.join();
    sqlite3_close(other);
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v");
}

TEST_F(PlayerPrefsTest, AStoreLockedWhenTheGameStartsIsNeverMovedAsideAsCorrupt) {
    // A saved row gives the lock's UPDATE something to touch and shows at the end that the store
    // survived.
    PlayerPrefs::SetString("k", "kept");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Close();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((_dir / "prefs.db").c_str(), &other), SQLITE_OK);
    // An exclusive lock that also keeps readers out, even of a WAL store.
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value = value;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The result is left unchecked, as the test holds whether or not the open succeeds; what
    // counts is that the locked file keeps its name.
    PlayerPrefs::Open(_dir / "prefs.db");
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
    // Closing the connection also ends its exclusive locking mode, so the store can be opened
    // normally again.
    sqlite3_close(other);
    for (const auto& entry : std::filesystem::directory_iterator(_dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    Reopen();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "kept");
}
