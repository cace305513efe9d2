/*
 * Checks how the config record is written to JSON, read back, and given its store link from the
 * settings. The settings are global state that a record consults when it is constructed, so a test
 * must set the host before building one.
 */
#include "game/remote_config/GameData.h"

#include "engine/core/Log.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Settings.h"

#include <gtest/gtest.h>

using Services::RemoteConfigs::GameData;

namespace {

// The comparison is on raw text, so key order and the absence of spaces matter as much as the
// values.
const std::string kDefaultText =
    R"({"version":0,"maxLeaderbordItems":20,"sessionsToSkipIntro":3,)"
    R"("storeUrl":"https://play.google.com/store/apps/details?id=com.zorv.pawbolt",)"
    R"("pickUpsValue":{"SMALL_PICKUP":5,"MEDIUM_PICKUP":25,"LARGE_PICKUP":50,"GIANT_PICKUP":100,"COIN":1}})";

class GameDataTest : public ::testing::Test {
protected:
    // Cleared before and after, so a host set elsewhere can't alter the default link, nor one set
    // here leak out.
    void SetUp() override { engine::Settings::Clear(); }
    void TearDown() override { engine::Settings::Clear(); }
};

} // namespace

TEST_F(GameDataTest, NewRecordWritesTheDefaultTextByteForByte) {
    const GameData data;
    EXPECT_EQ(data.ToJson(), kDefaultText);
    EXPECT_EQ(engine::JsonUtility::ToJson(data), kDefaultText);
}

TEST_F(GameDataTest, StoreUrlTakesItsHostFromTheSettingsAndRefusesAnythingButAHost) {
    engine::Settings::Set(GameData::STORE_HOST_SETTING, "store.example:8443");
    EXPECT_EQ(GameData().storeUrl, "https://store.example:8443/store/apps/details?id=com.zorv.pawbolt");

    engine::LogCapture log;
    // A host with a port is accepted, but a path or query makes the record fall back to the
    // default host and log the setting's name.
    engine::Settings::Set(GameData::STORE_HOST_SETTING, "evil.example/phish?x=");
    EXPECT_EQ(GameData().storeUrl, "https://play.google.com/store/apps/details?id=com.zorv.pawbolt");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "links.storeHost"));
}

TEST_F(GameDataTest, StoredTextReadsBackAndAcceptsIntegersGivenAsQuotedDigits) {
    GameData changed;
    changed.version = 7;
    changed.pickUpsValue.GIANT_PICKUP = 250;
    engine::Result<GameData> back = engine::JsonUtility::FromJson<GameData>(changed.ToJson());
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->ToJson(), changed.ToJson());

    // Keys missing from the text keep their defaults, here SMALL_PICKUP 5 and sessionsToSkipIntro
    // 3.
    engine::Result<GameData> quoted =
        engine::JsonUtility::FromJson<GameData>(R"({"maxLeaderbordItems":"30","pickUpsValue":{"COIN":"2"}})");
    ASSERT_TRUE(quoted.ok()) << quoted.error();
    EXPECT_EQ(quoted->maxLeaderbordItems, 30);
    EXPECT_EQ(quoted->pickUpsValue.COIN, 2);
    EXPECT_EQ(quoted->pickUpsValue.SMALL_PICKUP, 5);
    EXPECT_EQ(quoted->sessionsToSkipIntro, 3);
}
