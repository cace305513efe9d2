/*
 * Checks that the player record and the balance record are saved to, loaded from and deleted from
 * the preference store in the same way. The typed fixture opens a store in a temporary directory,
 * and the tests compare what the serializer returns with what lies under its key. Helper templates
 * supply the key and a new record for the type under test.
 */
#include "game/player/PlayerPrefsSerializer.h"

#include "engine/core/Log.h"
#include "engine/io/PlayerPrefs.h"
#include "game/player/PlayerData.h"
#include "game/player/PlayerPrefsGameDataSerializer.h"
#include "game/remote_config/GameData.h"
#include "tests/support/EngineTest.h"

#include <gtest/gtest.h>
#include <memory>

using engine::PlayerPrefs;
using Services::RemoteConfigs::GameData;
using ZorvGames::InnerPlayer::PlayerData;
using ZorvGames::Utilities::Serializer::IDataSerializer;
using ZorvGames::Utilities::Serializer::PlayerPrefsGameDataSerializer;
using ZorvGames::Utilities::Serializer::PlayerPrefsSerializer;

namespace {

/// Both preference serializers behave alike apart from the key; each test runs for both.
template <class Serializer> class PrefsSerializerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db")); }
    void TearDown() override { PlayerPrefs::Close(); }
    // Closes the store and opens the same file again, so that what is read next has to come from
    // disk.
    void Reopen() {
        PlayerPrefs::Close();
        ASSERT_TRUE(PlayerPrefs::Open(_dir / "prefs.db"));
    }
    Serializer _serializer;
    testing_support::TempDir _dir;
};

using Serializers =
    ::testing::Types<PlayerPrefsSerializer<PlayerData>, PlayerPrefsGameDataSerializer<GameData>>;
TYPED_TEST_SUITE(PrefsSerializerTest, Serializers);

// The general template has no body: a serializer type added to the list without its own key fails
// to link.
template <class S> std::string ExpectedKey();
template <> std::string ExpectedKey<PlayerPrefsSerializer<PlayerData>>() { return "playerSave.zorv"; }
template <> std::string ExpectedKey<PlayerPrefsGameDataSerializer<GameData>>() { return "gameData.zorv"; }

// The two branches return different types, which works only because if constexpr drops the branch
// not taken before auto is deduced.
template <class S> auto NewRecord() {
    if constexpr (std::is_same_v<S, PlayerPrefsSerializer<PlayerData>>)
        return PlayerData("", 0);
    else
        return GameData();
}

} // namespace

TYPED_TEST(PrefsSerializerTest, SaveWritesTheRecordTextDurablyUnderItsKey) {
    const std::string key = ExpectedKey<TypeParam>();
    EXPECT_EQ(this->_serializer.SaveName(), key);
    EXPECT_FALSE(this->_serializer.isSaveExist());
    EXPECT_FALSE(this->_serializer.Load().has_value());

    auto record = NewRecord<TypeParam>();
    ASSERT_TRUE(this->_serializer.Save(record));
    this->Reopen(); // Save flushed: the text is in the SQLite file
    EXPECT_TRUE(this->_serializer.isSaveExist());
    EXPECT_EQ(PlayerPrefs::GetString(key), record.ToJson());
    auto loaded = this->_serializer.Load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->ToJson(), record.ToJson());
}

TYPED_TEST(PrefsSerializerTest, DeletedOrEmptyRecordLoadsAsNone) {
    const std::string key = ExpectedKey<TypeParam>();
    ASSERT_TRUE(this->_serializer.Save(NewRecord<TypeParam>()));
    this->_serializer.Delete();
    EXPECT_FALSE(this->_serializer.isSaveExist());
    EXPECT_FALSE(this->_serializer.Load().has_value());
    this->_serializer.Delete(); // nothing stored: harmless

    // An empty text counts as an existing save but not as a record, and it is not broken either,
    // so no copy is set aside.
    PlayerPrefs::SetString(key, "");
    EXPECT_TRUE(this->_serializer.isSaveExist());
    EXPECT_FALSE(this->_serializer.Load().has_value());
    EXPECT_FALSE(PlayerPrefs::HasKey(key + ".corrupt"));
}

TYPED_TEST(PrefsSerializerTest, UnreadableTextIsKeptAsCorruptCopyAndLoadsAsNone) {
    const std::string key = ExpectedKey<TypeParam>();
    // Not JSON; a field of the wrong type; the same text again; JSON that is no object. Each new
    // broken text gets a copy of its own: a second corrupt store never replaces the first copy.
    const struct {
        // The second text breaks both record types at once: HighScore is a number in the player
        // record, version in the balance record.
        const char* text;
        const char* copy;
    } cases[] = {
        {R"({"UserId":"u1","Currencies":{"Coi)", ".corrupt"},
        {R"({"HighScore":"many","version":"many"})", ".corrupt-2"},
        {R"({"HighScore":"many","version":"many"})", ".corrupt-2"},
        {R"([1,2,3])", ".corrupt-3"},
    };
    // The copies pile up from case to case: the second text finds .corrupt taken by another text
    // and goes to .corrupt-2, the third equals that copy and adds none, the fourth gets
    // .corrupt-3.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string corruptKey = key + c.copy;
        PlayerPrefs::SetString(key, c.text);
        ASSERT_TRUE(PlayerPrefs::Save());
        engine::LogCapture log;
        EXPECT_FALSE(this->_serializer.Load().has_value());
        // The quotes matter: the copy's name begins with the key, so without them this check would
        // match the copy's name alone.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'" + key + "'"));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "'" + corruptKey + "'"));
        this->Reopen();
        EXPECT_EQ(PlayerPrefs::GetString(corruptKey), c.text);
        EXPECT_EQ(PlayerPrefs::GetString(key), c.text) << "the original stays until a save replaces it";
    }
    EXPECT_EQ(PlayerPrefs::GetString(key + ".corrupt"), cases[0].text) << "the first copy survives";
    // Four failed loads, but only three different texts.
    EXPECT_FALSE(PlayerPrefs::HasKey(key + ".corrupt-4"));
}
