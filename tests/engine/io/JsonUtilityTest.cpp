/*
 * Pins down the JSON text written for records and how text is read back into them. Each record
 * names its fields once, in a VisitFields template that takes any visitor, so a single list serves
 * both writing and reading. FromJson builds a new record, while FromJsonOverwrite lays the text
 * over an existing one and leaves fields without a key as they were. Bad text has to come back as
 * an error that names the field, with the record unchanged.
 */
#include "engine/io/JsonUtility.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Stand-ins with the shape of the player and balance records.
enum class Skin { MainCat = 0, Catpire = 1 };

// The field shares the struct's name, which C++ allows only while the struct declares no
// constructor.
struct Coins {
    int Coins = 0;
    template <class V> void VisitFields(V& v) { v("Coins", Coins); }
};

struct LocalSettings {
    bool SoundsOn = true;
    bool MusicOn = true;
    bool Notifications = true;
    bool ComicSkiped = false;
    int CurrentSkin = 0;
    // The strings are the JSON keys, spelling included. The exact-text test compares them, so a
    // renamed key makes it fail.
    template <class V> void VisitFields(V& v) {
        v("SoundsOn", SoundsOn);
        v("MusicOn", MusicOn);
        v("Notifications", Notifications);
        v("ComicSkiped", ComicSkiped);
        v("CurrentSkin", CurrentSkin);
    }
};

struct Player {
    std::string UserId;
    std::string UserName;
    std::int64_t LastTime = 0;
    std::int64_t RewardCoinsLastTime = 0;
    int RewardVideoCount = 3;
    Coins Currencies;
    LocalSettings Settings;
    int TutorialState = 0;
    // Enum values are written as their numbers, so this default appears as [0].
    std::vector<Skin> OwnedSkins{Skin::MainCat};
    int HighScore = 0;
    bool NeedToClearPlayerData = true;
    int Sessions = 0;
    // The order of these calls is the order of the keys in the output. Currencies and Settings are
    // records with their own VisitFields and come out as nested objects.
    template <class V> void VisitFields(V& v) {
        v("UserId", UserId);
        v("UserName", UserName);
        v("LastTime", LastTime);
        v("RewardCoinsLastTime", RewardCoinsLastTime);
        v("RewardVideoCount", RewardVideoCount);
        v("Currencies", Currencies);
        v("Settings", Settings);
        v("TutorialState", TutorialState);
        v("OwnedSkins", OwnedSkins);
        v("HighScore", HighScore);
        v("NeedToClearPlayerData", NeedToClearPlayerData);
        v("Sessions", Sessions);
    }
};

struct PickUps {
    // These defaults are part of the expected text for a new Balance, so a change here must be
    // made there too.
    int SMALL_PICKUP = 5, MEDIUM_PICKUP = 25, LARGE_PICKUP = 50, GIANT_PICKUP = 100, COIN = 1;
    template <class V> void VisitFields(V& v) {
        v("SMALL_PICKUP", SMALL_PICKUP);
        v("MEDIUM_PICKUP", MEDIUM_PICKUP);
        v("LARGE_PICKUP", LARGE_PICKUP);
        v("GIANT_PICKUP", GIANT_PICKUP);
        v("COIN", COIN);
    }
};

struct Balance {
    int version = 0;
    int maxLeaderbordItems = 20;
    int sessionsToSkipIntro = 3;
    std::string storeUrl = "https://store.example/store/apps/details?id=com.zorv.pawbolt";
    PickUps pickUpsValue;
    template <class V> void VisitFields(V& v) {
        v("version", version);
        v("maxLeaderbordItems", maxLeaderbordItems);
        v("sessionsToSkipIntro", sessionsToSkipIntro);
        v("storeUrl", storeUrl);
        v("pickUpsValue", pickUpsValue);
    }
};

// Covers kinds of field that the other records lack: a float and an optional list.
struct Mixed {
    float speed = 1.5f;
    std::optional<std::vector<int>> list;
    std::int64_t big = 0;
    template <class V> void VisitFields(V& v) {
        v("speed", speed);
        v("list", list);
        v("big", big);
    }
};

} // namespace

TEST(JsonUtility, NewRecordsWriteTheExactCompactTexts) {
    // The adjacent literals join into one string without breaks or spaces, so the comparison fixes
    // key order, compact spacing and each default at once.
    EXPECT_EQ(JsonUtility::ToJson(Player{}),
              R"({"UserId":"","UserName":"","LastTime":0,"RewardCoinsLastTime":0,"RewardVideoCount":3,)"
              R"("Currencies":{"Coins":0},"Settings":{"SoundsOn":true,"MusicOn":true,"Notifications":true,)"
              R"("ComicSkiped":false,"CurrentSkin":0},"TutorialState":0,"OwnedSkins":[0],"HighScore":0,)"
              R"("NeedToClearPlayerData":true,"Sessions":0})");
    EXPECT_EQ(
        JsonUtility::ToJson(Balance{}),
        R"({"version":0,"maxLeaderbordItems":20,"sessionsToSkipIntro":3,)"
        R"("storeUrl":"https://store.example/store/apps/details?id=com.zorv.pawbolt",)"
        R"("pickUpsValue":{"SMALL_PICKUP":5,"MEDIUM_PICKUP":25,"LARGE_PICKUP":50,"GIANT_PICKUP":100,"COIN":1}})");
}

TEST(JsonUtility, RoundTripsAndOverlaysOnlyThePresentKeys) {
    Player p;
    p.UserId = "u1";
    p.Sessions = 7;
    p.OwnedSkins = {Skin::MainCat, Skin::Catpire};
    // Far beyond the 32-bit range, so it survives the round trip only if the full 64-bit width is
    // kept.
    p.LastTime = 638'000'000'000'000'000;
    auto back = JsonUtility::FromJson<Player>(JsonUtility::ToJson(p));
    ASSERT_TRUE(back.ok()) << back.error();
    // Player has no equality operator, so the two records are compared through their text.
    EXPECT_EQ(JsonUtility::ToJson(back.value()), JsonUtility::ToJson(p));

    // A cloud copy without Sessions keeps the local count; nested records overlay key by key.
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"UserId":"cloud","Settings":{"MusicOn":false}})", p).ok());
    EXPECT_EQ(p.UserId, "cloud");
    EXPECT_EQ(p.Sessions, 7);
    EXPECT_FALSE(p.Settings.MusicOn);
    EXPECT_TRUE(p.Settings.SoundsOn);
}

TEST(JsonUtility, IntegersAcceptQuotedDigits) {
    Balance b;
    ASSERT_TRUE(
        JsonUtility::FromJsonOverwrite(R"({"maxLeaderbordItems":"30","sessionsToSkipIntro":"-2"})", b).ok());
    EXPECT_EQ(b.maxLeaderbordItems, 30);
    EXPECT_EQ(b.sessionsToSkipIntro, -2);
    Mixed m;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; read through one it would end in
    // 992. The digits therefore have to be parsed as an integer.
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"big":"9007199254740993","speed":"2.25"})", m).ok());
    EXPECT_EQ(m.big, 9007199254740993LL);
    EXPECT_FLOAT_EQ(m.speed, 2.25f);
}

TEST(JsonUtility, BadTextIsAnErrorNamingTheFieldAndLeavesTheRecordAlone) {
    // The brackets balance, so the text is valid JSON with an array at the top. The error expected
    // is the one about depth, not the one about a missing object.
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Each pair holds a text and a piece that its error must contain. Nested fields are named with
    // dots and list elements by index, as in OwnedSkins[1]. 3000000000 is refused because an int
    // ends at 2147483647.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json at all", "not valid JSON"},
        {R"({"UserId":)", "not valid JSON"},
        {"[1,2]", "expected a JSON object"},
        {deep, "nested deeper"},
        {R"({"Settings":{"SoundsOn":"yes"}})", "Settings.SoundsOn"},
        {R"({"HighScore":"12abc"})", "HighScore"},
        {R"({"HighScore":3000000000})", "out of range"},
        {R"({"HighScore":1.5})", "whole number"},
        {R"({"OwnedSkins":[0,"x"]})", "OwnedSkins[1]"},
        {R"({"Currencies":5})", "Currencies"},
    };
    for (const auto& [text, named] : cases) {
        // A new record for each case, marked with values that differ from the defaults, so a
        // failed read that reset or replaced it would show.
        Player p;
        p.Sessions = 9;
        p.UserId = "keep";
        const Status s = JsonUtility::FromJsonOverwrite(text, p);
        EXPECT_FALSE(s.ok()) << text;
        EXPECT_NE(s.error().find(named), std::string::npos) << text << " -> " << s.error();
        EXPECT_EQ(p.Sessions, 9);
        EXPECT_EQ(p.UserId, "keep");
    }
    EXPECT_FALSE(JsonUtility::FromJson<Player>("{").ok());
}

TEST(JsonUtility, OptionalFieldsWriteNullAndReadAbsenceAsUnchanged) {
    Mixed m;
    EXPECT_EQ(JsonUtility::ToJson(m), R"({"speed":1.5,"list":null,"big":0})");
    // A present list fills the optional, a text without the key leaves it filled, and only an
    // explicit null empties it.
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"list":[1,2]})", m).ok());
    ASSERT_TRUE(m.list.has_value());
    EXPECT_EQ(*m.list, (std::vector<int>{1, 2}));
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"speed":3})", m).ok());
    EXPECT_TRUE(m.list.has_value());
    ASSERT_TRUE(JsonUtility::FromJsonOverwrite(R"({"list":null})", m).ok());
    EXPECT_FALSE(m.list.has_value());
}
