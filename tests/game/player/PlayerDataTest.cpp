/*
 * Checks the player record's JSON text and its small helpers for skins and reward videos. Most
 * tests build a record, or parse one, and compare fields or the whole text, so field names, their
 * order and the number format all count.
 */
#include "game/player/PlayerData.h"

#include "engine/io/JsonUtility.h"

#include <gtest/gtest.h>

using ZorvGames::InnerPlayer::CharacterSkin;
using ZorvGames::InnerPlayer::PlayerData;
using ZorvGames::InnerPlayer::TutorialState;

namespace {
// The comparison is byte for byte, so a new, renamed or moved field has to be changed here too. It
// fits only a record with an empty id and zero times.
const std::string kNewRecordText =
    R"({"UserId":"","UserName":"","LastTime":0,"RewardCoinsLastTime":0,"RewardVideoCount":3,)"
    R"("Currencies":{"Coins":0},"Settings":{"SoundsOn":true,"MusicOn":true,"Notifications":true,)"
    R"("ComicSkiped":false,"CurrentSkin":0},"TutorialState":0,"OwnedSkins":[0],"HighScore":0,)"
    R"("NeedToClearPlayerData":true,"Sessions":0})";
} // namespace

TEST(PlayerData, NewRecordWritesTheDefaultTextByteForByte) {
    EXPECT_EQ(PlayerData("", 0).ToJson(), kNewRecordText);
    EXPECT_EQ(PlayerData().ToJson(), kNewRecordText);
}

TEST(PlayerData, ConstructorGivesIdToBothNamesAndTimeToBothTimes) {
    const PlayerData data("abc", 638000000000000000);
    EXPECT_EQ(data.UserId, "abc");
    EXPECT_EQ(data.UserName, "abc");
    EXPECT_EQ(data.LastTime, 638000000000000000);
    EXPECT_EQ(data.RewardCoinsLastTime, 638000000000000000);
    // 64-bit times are written as whole JSON numbers.
    EXPECT_NE(
        data.ToJson().find(R"("LastTime":638000000000000000,"RewardCoinsLastTime":638000000000000000,)"),
        std::string::npos);
}

TEST(PlayerData, ChangedRecordRoundTripsThroughItsText) {
    PlayerData data("u1", 5);
    data.Currencies.Coins = 120;
    data.Settings.MusicOn = false;
    data.SetAsCurrentSkin(CharacterSkin::WendyCat);
    data.TutorialState = TutorialState::End;
    data.AddNewSkin(CharacterSkin::WendyCat);
    // Differs from the maximum, so the reset further down has a visible effect.
    data.RewardVideoCount = 1;
    engine::Result<PlayerData> back = engine::JsonUtility::FromJson<PlayerData>(data.ToJson());
    ASSERT_TRUE(back.ok()) << back.error();
    // Comparing texts covers all written fields at once, not just those changed above.
    EXPECT_EQ(back->ToJson(), data.ToJson());
    // The skin is held as a plain number here; WendyCat is 3.
    EXPECT_EQ(back->Settings.CurrentSkin, 3);
    EXPECT_EQ(back->TutorialState, TutorialState::End);
    back->ResetRewardVideoCounts();
    EXPECT_EQ(back->RewardVideoCount, PlayerData::MaxRewardVideoCounts);
}

TEST(PlayerData, AddNewSkinCreatesAMissingListAndCheckOwnedSkinFindsIt) {
    engine::Result<PlayerData> stored =
        engine::JsonUtility::FromJson<PlayerData>(R"({"UserId":"u1","OwnedSkins":null})");
    ASSERT_TRUE(stored.ok()) << stored.error();
    PlayerData& data = stored.value();
    // A JSON null leaves the list absent, and the ownership check then answers false.
    EXPECT_FALSE(data.OwnedSkins.has_value());
    EXPECT_FALSE(data.CheckOwnedSkin(CharacterSkin::MainCat));

    EXPECT_TRUE(data.AddNewSkin(CharacterSkin::HeroCat));
    ASSERT_TRUE(data.OwnedSkins.has_value());
    // The new list holds just the added skin; the default skin is not put in with it.
    EXPECT_EQ(*data.OwnedSkins, std::vector<CharacterSkin>{CharacterSkin::HeroCat});
    EXPECT_TRUE(data.CheckOwnedSkin(CharacterSkin::HeroCat));
    EXPECT_FALSE(data.CheckOwnedSkin(CharacterSkin::Catpire));
}
