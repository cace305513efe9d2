/*
 * Checks that the device identifier is made once, saved in PlayerPrefs and read back from there.
 * The tests reopen the store, switch to another one and plant stored values to see which are kept.
 */
#include "engine/net/SystemInfo.h"

#include "engine/io/PlayerPrefs.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <regex>

using namespace engine;

namespace {

class SystemInfoTest : public testing_support::EngineTest {};

// The 4 that opens the third group is the UUID version, and 8, 9, a or b opening the fourth is its
// variant.
const std::regex kUuidV4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");

TEST_F(SystemInfoTest, TheDeviceIdIsARandomUuidKeptInThePreferenceStore) {
    const std::string id = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
    const std::filesystem::path store = PlayerPrefs::path();
    PlayerPrefs::Close(); // anything not saved is dropped here
    ASSERT_TRUE(PlayerPrefs::Open(store));
    // The test never saves, so finding the id after the reopen shows that the identifier call
    // saved it itself.
    EXPECT_EQ(PlayerPrefs::GetString(SystemInfo::DEVICE_ID_KEY), id);
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);

    ASSERT_TRUE(PlayerPrefs::Open(_dataDir / "other.db")); // another device's store
    // A different id here means that the value follows the open store and is not remembered by the
    // process.
    const std::string other = SystemInfo::deviceUniqueIdentifier();
    EXPECT_TRUE(std::regex_match(other, kUuidV4)) << other;
    EXPECT_NE(other, id);
}

TEST_F(SystemInfoTest, AnUnusableStoredIdIsReplacedAndAnyOtherKept) {
    struct Case {
        std::string stored;
        bool kept;
    };
    // An empty text, a space or a trailing newline makes a stored id unusable. "legacy-7f3a" is no
    // UUID either, yet it is kept.
    const Case cases[] = {{"", false}, {"two words", false}, {"id\n", false}, {"legacy-7f3a", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        PlayerPrefs::SetString(SystemInfo::DEVICE_ID_KEY, c.stored);
        LogCapture log;
        const std::string id = SystemInfo::deviceUniqueIdentifier();
        if (c.kept) {
            EXPECT_EQ(id, c.stored);
        } else {
            EXPECT_TRUE(std::regex_match(id, kUuidV4)) << id;
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "deviceUniqueIdentifier"));
        }
    }
}

} // namespace
