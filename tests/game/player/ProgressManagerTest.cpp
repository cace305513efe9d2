/*
 * Tests the static progress manager: the player record and its delayed save, the merge with a
 * cloud copy, the change events, and the balance record that a remote service can update. A change
 * made through the manager alters the record, marks it dirty and may raise an event; a check that
 * runs every SAVE_CHECK_FRAMES frames then writes a dirty record to the preference store. The
 * tests run those frames themselves and read the store, the events, the log and a list of cloud
 * writes. As the state is static, the fixture resets it before and after each test.
 */
#include "game/player/ProgressManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/WallClock.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/net/Network.h"
#include "game/remote_config/RemoteConfigService.h"
#include "tests/game/remote_config/InMemoryRemoteConfigService.h"
#include "tests/support/EngineTest.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <vector>

using engine::PlayerPrefs;
using Player::DataMergeResult;
using Player::DataPart;
using Player::ProgressManager;
using Services::RemoteConfigs::GameData;
using Services::RemoteConfigs::RemoteConfigService;
using testing_support::InMemoryRemoteConfigService;
using ZorvGames::InnerPlayer::CharacterSkin;
using ZorvGames::InnerPlayer::PlayerData;

namespace {

// The keys are written out here instead of being asked from the serializers, so a changed key,
// which would orphan existing saves, makes these tests fail.
constexpr const char* kPlayerKey = "playerSave.zorv";
constexpr const char* kGameDataKey = "gameData.zorv";

/// Counts what the progress events carried.
struct EventLog {
    // One entry for each announced save, so its size serves as the count of saves made for a
    // record with a user id.
    std::vector<std::int64_t> lastTimes;
    std::vector<DataPart> parts;
    std::vector<int> coins;
    std::vector<std::string> fullRecords;
    int fetched = 0;

    // The handlers hold a pointer to this log, so it must stay alive and in place for as long as
    // progress events can reach it.
    void Subscribe() {
        ProgressManager::OnLastTimeChanged.Add([this](std::int64_t t) { lastTimes.push_back(t); });
        ProgressManager::OnDataPartChanged.Add([this](const DataPart& p) { parts.push_back(p); });
        ProgressManager::OnCoinsChanged.Add([this](int c) { coins.push_back(c); });
        ProgressManager::OnDataChanged.Add(
            [this](const PlayerData& d) { fullRecords.push_back(d.ToJson()); });
        ProgressManager::onFetchedRemoteConfigs.Add([this] { ++fetched; });
    }
};

/// Stands in for the cloud database (it comes with the cloud login manager) and records the
/// progress manager's direct writes.
class RecordingCloudDatabase final : public Player::IProgressCloudDatabase {
public:
    // Each write as "path=JSON", in the order of the calls, so one comparison checks target, value
    // and order together.
    std::vector<std::string> writes;

    void UpdateUserValue(const std::string& userId, const std::string& field,
                         const engine::Json& value) override {
        writes.push_back("users/" + userId + "/" + field + "=" + engine::DumpJson(value));
    }
    void UpdateLeaderBoard(const LeaderBordData& entry) override {
        writes.push_back("leaderboard/" + entry.UserId + "=" + engine::JsonUtility::ToJson(entry));
    }
    void UpdateLeaderBordField(const std::string& userId, const std::string& fieldName,
                               const engine::Json& value) override {
        writes.push_back("leaderboard/" + userId + "/" + fieldName + "=" + engine::DumpJson(value));
    }
};

class ProgressManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // Clears what earlier use of the static manager may have left behind, before the engine
        // fixture starts.
        ProgressManager::Reset();
        // A remote service whose fetch never ends unless a test ends it.
        RemoteConfigService::SetDefaultInstance(_remote);
        EngineTest::SetUp();
    }
    // Undoes the setup in reverse: the manager lets go of its state while the engine is still up,
    // and the remote service is taken away last.
    void TearDown() override {
        ProgressManager::Reset();
        EngineTest::TearDown();
        RemoteConfigService::SetDefaultInstance(nullptr);
    }

    /// A signed-in player record with a known state, without marking it dirty.
    PlayerData& SignedIn(const std::string& id = "u1") {
        // The first call loads the record and runs Init. The fields are then set through the
        // reference, past the manager's own methods, so no event is raised; the caller gets the
        // live record, not a copy.
        PlayerData& data = ProgressManager::playerData();
        data.UserId = id;
        data.UserName = "Cat";
        return data;
    }

    std::shared_ptr<InMemoryRemoteConfigService> _remote = std::make_shared<InMemoryRemoteConfigService>();
    // Stays empty unless a test calls Subscribe.
    EventLog _events;
};

} // namespace

TEST_F(ProgressManagerTest, InitMakesOnePersistentHostWhoseCheckerOutlivesSceneLoads) {
    // An empty scene is enough: loading it takes away whatever belongs to the old scene.
    engine::SceneManager::RegisterScene("Other", [](engine::Scene&) {});
    ProgressManager::Init();
    // The second call must find the first host and make no other, or two checkers would count
    // frames.
    ProgressManager::Init();
    EXPECT_EQ(engine::GameObject::FindObjectsOfType<Player::ProgressManagerHost>().size(), 1u);
    ASSERT_NE(engine::GameObject::Find("ProgressManager"), nullptr);
    EXPECT_EQ(_remote->fetchCount, 1) << "Init reads gameData, which starts the remote request";

    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Other"));
    ASSERT_NE(engine::GameObject::Find("ProgressManager"), nullptr);
    _events.Subscribe();
    SignedIn();
    ProgressManager::AddCoins(5);
    // One full interval holds exactly one check. The save event proves that the host still gets
    // its frames after the scene change, not merely that its object can be found.
    engine::Application::RunFrames(ProgressManager::SAVE_CHECK_FRAMES);
    EXPECT_EQ(_events.lastTimes.size(), 1u);
}

TEST_F(ProgressManagerTest, InitWithAHostUsesItAndMakesNoObject) {
    engine::GameObject* object = engine::GameObject::Create("Boot");
    auto* host = object->AddComponent<Player::ProgressManagerHost>();
    // The manager adopts the given host and moves its object to the persistent scene, so it
    // survives scene loads just as a host made by Init does.
    ProgressManager::Init(host);
    EXPECT_EQ(engine::GameObject::Find("ProgressManager"), nullptr);
    EXPECT_EQ(&object->scene(), &engine::SceneManager::persistentScene());
}

TEST_F(ProgressManagerTest, SeveralChangesWithinTwentyFramesMakeOneSaveOnTheTwentiethFrame) {
    constexpr std::int64_t kNow = 17356896000000000; // 2025-01-01 00:00 UTC in ticks
    // A fixed clock makes the save time an exact value to compare with.
    engine::WallClock::SetSource([] { return kNow; });
    ProgressManager::Init();
    _events.Subscribe();
    SignedIn();
    // Runs frames 1 to 19. The first three make three changes each, nine in all, and add 3 x 10 =
    // 30 coins; none of them may bring the save forward.
    for (int frame = 1; frame < ProgressManager::SAVE_CHECK_FRAMES; ++frame) {
        if (frame <= 3) {
            ProgressManager::AddCoins(10);
            ProgressManager::SaveSettings();
            ProgressManager::UpdateSessions();
        }
        engine::Application::RunFrame();
    }
    EXPECT_TRUE(_events.lastTimes.empty());
    EXPECT_FALSE(PlayerPrefs::HasKey(kPlayerKey));

    engine::Application::RunFrame(); // the 20th
    ASSERT_EQ(_events.lastTimes, std::vector<std::int64_t>{kNow});
    EXPECT_FALSE(ProgressManager::isDataDirty());
    const PlayerData& data = ProgressManager::playerData();
    EXPECT_EQ(data.LastTime, kNow);
    EXPECT_EQ(data.Currencies.Coins, 30);
    // The stored text equals the record in memory, save time included, so the time is set before
    // the text is written.
    EXPECT_EQ(PlayerPrefs::GetString(kPlayerKey), data.ToJson());

    // Three more checks find a clean record and must leave it alone.
    engine::Application::RunFrames(3 * ProgressManager::SAVE_CHECK_FRAMES);
    EXPECT_EQ(_events.lastTimes.size(), 1u) << "nothing changed, nothing saved";
}

TEST_F(ProgressManagerTest, RecordWithoutUserIdIsKeptWithoutASaveTimeAndTheFirstCheckAfterTheIdSavesIt) {
    // A player offline since his first start keeps his progress, but a record with no account
    // must never look newer than an account's cloud copy: no save time, no save event.
    constexpr std::int64_t kNow = 17356896000000000;
    engine::WallClock::SetSource([] { return kNow; });
    ProgressManager::Init();
    _events.Subscribe();
    // No id has been set: the record is the default one, with an empty UserId.
    ProgressManager::AddCoins(3);
    engine::Application::RunFrames(ProgressManager::SAVE_CHECK_FRAMES);
    ASSERT_TRUE(PlayerPrefs::HasKey(kPlayerKey));
    const std::string kept = PlayerPrefs::GetString(kPlayerKey);
    // Both halves matter: the coins are on disk, yet the time is still 0, so in a merge by time
    // this copy cannot beat an account's own.
    EXPECT_NE(kept.find(R"("Coins":3)"), std::string::npos) << kept;
    EXPECT_NE(kept.find(R"("LastTime":0)"), std::string::npos) << kept;
    EXPECT_TRUE(_events.lastTimes.empty());
    // The record stays dirty although it was written, which lets a later check save it properly
    // once an id is there.
    EXPECT_TRUE(ProgressManager::isDataDirty());

    ProgressManager::AddCoins(4); // a later change is kept too
    engine::Application::RunFrames(3 * ProgressManager::SAVE_CHECK_FRAMES);
    EXPECT_NE(PlayerPrefs::GetString(kPlayerKey).find(R"("Coins":7)"), std::string::npos);
    EXPECT_TRUE(_events.lastTimes.empty());

    // Set directly on the record, so the save that follows comes only from the dirty flag left by
    // the earlier changes.
    ProgressManager::playerData().UserId = "u1"; // sign-in sets it without a new change
    engine::Application::RunFrames(ProgressManager::SAVE_CHECK_FRAMES);
    EXPECT_EQ(_events.lastTimes, std::vector<std::int64_t>{kNow});
    EXPECT_EQ(PlayerPrefs::GetString(kPlayerKey), ProgressManager::playerData().ToJson());
    EXPECT_NE(PlayerPrefs::GetString(kPlayerKey).find(R"("UserId":"u1")"), std::string::npos);
}

TEST_F(ProgressManagerTest, StoredRecordIsLoadedOnFirstUseAndAnEmptyOneGivesANewRecord) {
    PlayerData stored("u7", 99);
    stored.Currencies.Coins = 42;
    PlayerPrefs::SetString(kPlayerKey, stored.ToJson());
    ASSERT_TRUE(PlayerPrefs::Save());
    // Loading alone changes nothing: the time of 99 and the coins come back as stored, and the
    // record is not dirty.
    EXPECT_EQ(ProgressManager::playerData().ToJson(), stored.ToJson());
    EXPECT_FALSE(ProgressManager::isDataDirty());
    EXPECT_NE(engine::GameObject::Find("ProgressManager"), nullptr) << "the first read runs Init";

    // Drops the loaded record, so that the next read goes to the store again.
    ProgressManager::Reset();
    PlayerPrefs::SetString(kPlayerKey, "");
    EXPECT_EQ(ProgressManager::playerData().ToJson(), ProgressManager::CreateDefaultData("").ToJson());
}

TEST_F(ProgressManagerTest, CorruptStoredRecordIsKeptAsideAndReplacedByANewOne) {
    // The closing brace of the whole object is missing, so the text cannot be parsed.
    const std::string corrupt = R"({"UserId":"u1","Currencies":{"Coins":5)";
    PlayerPrefs::SetString(kPlayerKey, corrupt);
    ASSERT_TRUE(PlayerPrefs::Save());
    engine::LogCapture log;
    EXPECT_EQ(ProgressManager::playerData().ToJson(), ProgressManager::CreateDefaultData("").ToJson());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "playerSave.zorv.corrupt"));

    SignedIn("u2");
    // The change makes the new record dirty; its save replaces the broken text under the main key
    // but must not touch the copy set aside.
    ProgressManager::AddCoins(1);
    engine::Application::RunFrames(ProgressManager::SAVE_CHECK_FRAMES);
    PlayerPrefs::Close(); // what is in the SQLite file is what counts
    EXPECT_EQ(PlayerPrefs::GetString("playerSave.zorv.corrupt"), corrupt);
    EXPECT_EQ(PlayerPrefs::GetString(kPlayerKey), ProgressManager::playerData().ToJson());
}

TEST_F(ProgressManagerTest, MergeDataTakesTheCloudCopyByAccountAndTime) {
    struct Case {
        // The data of one merge: the cloud text, the expected answer, the account and high score
        // the local record should have afterwards, and whether an error is logged.
        const char* name;
        std::string cloud;
        DataMergeResult result;
        std::string userId;
        int highScore;
        bool errorLogged;
    };
    // The local record has time 1000. A cloud copy from 999 loses, one from 1000 wins the tie, and
    // one from 2000 wins. Another account's copy wins even with time 1, and ids are compared with
    // regard to case: U1 is not u1. Text that cannot be read is answered like no text at all, so
    // the local high score stays 5, but it is logged as an error.
    const std::vector<Case> cases = {
        {"no text", "", DataMergeResult::EmptyData, "u1", 5, false},
        {"older cloud copy", R"({"UserId":"u1","LastTime":999,"HighScore":50})",
         DataMergeResult::LocalDataNewest, "u1", 5, false},
        {"same time", R"({"UserId":"u1","LastTime":1000,"HighScore":50})", DataMergeResult::CloudDataNewest,
         "u1", 50, false},
        {"newer cloud copy", R"({"UserId":"u1","LastTime":2000,"HighScore":60})",
         DataMergeResult::CloudDataNewest, "u1", 60, false},
        {"other account, even older", R"({"UserId":"U1","LastTime":1,"HighScore":70})",
         DataMergeResult::UserIDMismatch, "U1", 70, false},
        {"not JSON", R"({"UserId":"u1",)", DataMergeResult::EmptyData, "u1", 5, true},
        {"field of the wrong type", R"({"UserId":"u1","LastTime":2000,"HighScore":"lots"})",
         DataMergeResult::EmptyData, "u1", 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh record, as a merge may have changed the account of the
        // last one.
        ProgressManager::Reset();
        PlayerData& data = SignedIn();
        data.LastTime = 1000;
        data.HighScore = 5;
        // None of the cloud texts holds this key or the user name.
        data.Sessions = 7;
        engine::LogCapture log;
        EXPECT_EQ(ProgressManager::MergeData(c.cloud), c.result);
        const PlayerData& after = ProgressManager::playerData();
        EXPECT_EQ(after.UserId, c.userId);
        EXPECT_EQ(after.HighScore, c.highScore);
        EXPECT_EQ(after.Sessions, 7) << "a key missing from the cloud text keeps the local value";
        EXPECT_EQ(after.UserName, "Cat");
        // Taking the cloud copy does not count as a local change, so the merge by itself leaves
        // nothing to save.
        EXPECT_FALSE(ProgressManager::isDataDirty());
        EXPECT_EQ(log.Count(engine::LogLevel::Error) > 0, c.errorLogged);
    }
}

TEST_F(ProgressManagerTest, TryBuyCoinsPaysTheWholeBalanceButNotOneCoinMore) {
    struct Case {
        int amount;
        bool paid;
        int balance;
    };
    // With a balance of 10, a price of 10 is paid and leaves 0, while 11 is refused and leaves all
    // 10.
    for (const Case& c : {Case{10, true, 0}, Case{11, false, 10}}) {
        SCOPED_TRACE(c.amount);
        ProgressManager::Reset();
        SignedIn().Currencies.Coins = 10;
        // A new log for each case, so the payment's events are not counted again in the refused
        // case.
        EventLog events;
        events.Subscribe();
        EXPECT_EQ(ProgressManager::TryBuyCoins(c.amount), c.paid);
        EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, c.balance);
        // A refused purchase leaves no trace: the record is not dirty and, as checked below, no
        // event is raised.
        EXPECT_EQ(ProgressManager::isDataDirty(), c.paid);
        if (c.paid) {
            // The event carries the new balance, not the amount spent.
            EXPECT_EQ(events.coins, std::vector<int>{0});
            ASSERT_EQ(events.parts.size(), 1u);
            EXPECT_EQ(events.parts[0].FieldName, "Currencies");
            EXPECT_EQ(events.parts[0].JsonData, R"({"Coins":0})");
        } else {
            EXPECT_TRUE(events.coins.empty());
            EXPECT_TRUE(events.parts.empty());
        }
    }
}

TEST_F(ProgressManagerTest, AddCoinsRaisesTheBalanceAndStopsAtTheLargestBalance) {
    SignedIn().Currencies.Coins = 10;
    _events.Subscribe();
    ProgressManager::AddCoins(5);
    // A negative amount is accepted and lowers the balance: 10 + 5 = 15, then 15 - 2 = 13.
    ProgressManager::AddCoins(-2);
    EXPECT_EQ(_events.coins, (std::vector<int>{15, 13}));
    EXPECT_EQ(_events.parts.back().JsonData, R"({"Coins":13})");
    // 13 plus the largest int does not fit in an int; the sum is held at the limit instead of
    // wrapping to a negative balance.
    ProgressManager::AddCoins(std::numeric_limits<int>::max());
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, std::numeric_limits<int>::max());
}

TEST_F(ProgressManagerTest, PartialChangesAnnounceTheFieldAsJson) {
    struct Case {
        const char* name;
        // Prepares the record directly, without going through the manager, so it raises no event
        // of its own.
        std::function<void(PlayerData&)> before;
        // The one manager call under test; it must announce exactly one changed part.
        std::function<void()> change;
        std::string field;
        std::string json;
    };
    // The expected JSON is the value after the call. A new record owns skin 0, so adding HeroCat
    // gives [0,2]; four sessions become 5, since UpdateSessions itself counts up. The other calls
    // send the field as it was prepared.
    const std::vector<Case> cases = {
        {"skins", [](PlayerData& d) { d.AddNewSkin(CharacterSkin::HeroCat); },
         [] { ProgressManager::SendNewSkin(); }, "OwnedSkins", "[0,2]"},
        {"sessions", [](PlayerData& d) { d.Sessions = 4; }, [] { ProgressManager::UpdateSessions(); },
         "Sessions", "5"},
        {"settings",
         [](PlayerData& d) {
             d.Settings.MusicOn = false;
             d.SetAsCurrentSkin(CharacterSkin::Catpire);
         },
         [] { ProgressManager::SaveSettings(); }, "Settings",
         R"({"SoundsOn":true,"MusicOn":false,"Notifications":true,"ComicSkiped":false,"CurrentSkin":1})"},
        {"currencies", [](PlayerData& d) { d.Currencies.Coins = 8; },
         [] { ProgressManager::SendNewCurrencies(); }, "Currencies", R"({"Coins":8})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressManager::Reset();
        c.before(SignedIn());
        EventLog events;
        events.Subscribe();
        c.change();
        ASSERT_EQ(events.parts.size(), 1u);
        EXPECT_EQ(events.parts[0].UserId, "u1");
        EXPECT_EQ(events.parts[0].FieldName, c.field);
        // The whole top-level field is announced, so no sub-field is named.
        EXPECT_EQ(events.parts[0].SubFieldName, "");
        EXPECT_EQ(events.parts[0].JsonData, c.json);
        EXPECT_TRUE(ProgressManager::isDataDirty());
    }
    EXPECT_EQ(ProgressManager::playerData().Sessions, 0); // the last case's fresh record
}

TEST_F(ProgressManagerTest, JsonWrapperCutsTheWrapperOffListsAndObjects) {
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((ProgressManager::JsonWrapper<std::vector<int>>{{0, 2}}.ToJson()), "[0,2]");
    // An empty list must still come out as a list, not as empty text.
    EXPECT_EQ((ProgressManager::JsonWrapper<std::vector<int>>{{}}.ToJson()), "[]");
    EXPECT_EQ((ProgressManager::JsonWrapper<ZorvGames::InnerPlayer::Currencies>{{}}.ToJson()),
              R"({"Coins":0})");
}

TEST_F(ProgressManagerTest, SaveAllMarksDirtyAndOnlyNotifiesWhenAsked) {
    SignedIn();
    _events.Subscribe();
    // Without the notification the record is only marked for the next check; listeners hear
    // nothing.
    ProgressManager::SaveAll(false);
    EXPECT_TRUE(ProgressManager::isDataDirty());
    EXPECT_TRUE(_events.fullRecords.empty());
    // The event carries the complete record, unlike the single fields of the partial changes.
    ProgressManager::SaveAll(true);
    EXPECT_EQ(_events.fullRecords, std::vector<std::string>{ProgressManager::playerData().ToJson()});
}

TEST_F(ProgressManagerTest, SetPlayerDataReplacesTheRecordAndMarksItDirty) {
    // The id also serves as the user name, and the time of 0 makes the record older than any copy
    // that has been saved with a time.
    PlayerData fresh = ProgressManager::CreateDefaultData("abc");
    EXPECT_EQ(fresh.UserName, "abc");
    EXPECT_EQ(fresh.LastTime, 0);
    // This is the first use of the manager's record in the test, so setting it has to bring up the
    // host as well, as the last check shows.
    ProgressManager::SetPlayerData(fresh);
    EXPECT_TRUE(ProgressManager::isDataDirty());
    EXPECT_EQ(ProgressManager::playerData().UserId, "abc");
    EXPECT_NE(engine::GameObject::Find("ProgressManager"), nullptr);
}

TEST_F(ProgressManagerTest, HighScoreAndLeaderboardWritesReachTheCloudDatabaseWhenThereIsOne) {
    PlayerData& data = SignedIn();
    // HeroCat is 2, the CharacterSkin value expected in the leaderboard entry below.
    data.SetAsCurrentSkin(CharacterSkin::HeroCat);

    // No cloud login manager yet: the score stays local and nothing breaks.
    ProgressManager::CreateLeaderboardForPlayer(120);
    // With no database to write to, the score must still reach the local record and mark it dirty.
    ProgressManager::SendNewHighScore(120);
    EXPECT_EQ(ProgressManager::playerData().HighScore, 120);
    EXPECT_TRUE(ProgressManager::isDataDirty());

    RecordingCloudDatabase db;
    bool managerExists = true;
    // The manager is given a function, not a pointer, and has to ask it again for later writes:
    // the answer turns to null further down, when the flag is cleared.
    ProgressManager::SetCloudDatabaseLookup(
        [&]() -> Player::IProgressCloudDatabase* { return managerExists ? &db : nullptr; });
    // The entry takes its score from the argument: it shows 130 while the record still holds 120.
    // Name and skin come from the record.
    ProgressManager::CreateLeaderboardForPlayer(130);
    // Writes the leaderboard field alone; the player's own value under users is written by the
    // next call.
    ProgressManager::SetNewLeaderBordFieldValue("HighScore", 140);
    ProgressManager::SendNewHighScore(140);
    ProgressManager::SetNewLeaderBordFieldValue("CharacterSkin", static_cast<int>(CharacterSkin::WendyCat));
    EXPECT_EQ(db.writes,
              (std::vector<std::string>{
                  R"(leaderboard/u1={"UserId":"u1","UserName":"Cat","HighScore":130,"CharacterSkin":2})",
                  "leaderboard/u1/HighScore=140",
                  "users/u1/HighScore=140",
                  "leaderboard/u1/CharacterSkin=3",
              }));

    managerExists = false; // the manager was destroyed
    // The list of writes must stay at four, while the local score still goes up.
    ProgressManager::SendNewHighScore(150);
    EXPECT_EQ(db.writes.size(), 4u);
    EXPECT_EQ(ProgressManager::playerData().HighScore, 150);
}

TEST_F(ProgressManagerTest, TimestampsCountTicksAndWholeSecondsSince1970) {
    // A tick is 100 ns, ten million to a second: 17356896015000000 / 10000000 = 1735689601.5, and
    // the half second is cut off, not rounded up.
    engine::WallClock::SetSource([] { return std::int64_t{17356896015000000}; }); // 2025-01-01 00:00:01.5
    EXPECT_EQ(ProgressManager::GetNowTimestampTicks(), 17356896015000000);
    EXPECT_EQ(ProgressManager::GetNowTimestampSeconds(), 1735689601);
    using namespace std::chrono;
    // The same moment built from the calendar, so both ways of getting seconds must agree.
    const system_clock::time_point date = sys_days{year{2025} / January / 1} + milliseconds{1500};
    EXPECT_EQ(ProgressManager::GetTimestampSeconds(date), 1735689601);
    EXPECT_EQ(ProgressManager::GetTimestampSeconds(system_clock::time_point{}), 0);
}

TEST_F(ProgressManagerTest, FirstGameDataReadAnswersFromTheStoreAndOneRemoteRequestUpdatesIt) {
    GameData stored;
    // 42 in the store, 30 on the server and 20 by default: the number read tells which source
    // answered.
    stored.maxLeaderbordItems = 42;
    PlayerPrefs::SetString(kGameDataKey, stored.ToJson());
    ASSERT_TRUE(PlayerPrefs::Save());
    _events.Subscribe();
    // The values are text, and an object such as pickUpsValue is given as JSON. They take effect
    // only when the fetch is completed.
    _remote->serverValues = {{"maxLeaderbordItems", "30"}, {"pickUpsValue", R"({"COIN":2})"}};

    // The first read answers at once from the store and starts the request; it does not wait for
    // it, hence the WORKING status.
    EXPECT_EQ(ProgressManager::gameData().maxLeaderbordItems, 42);
    EXPECT_EQ(ProgressManager::CurrentRemoteStatus(), ProgressManager::RemoteStatus::WORKING);
    EXPECT_EQ(ProgressManager::gameData().maxLeaderbordItems, 42);
    EXPECT_EQ(_remote->fetchCount, 1) << "a second read starts no request";

    engine::LogCapture log;
    // The results are read only after a frame has run following the end of the fetch.
    _remote->CompleteFetch(RemoteConfigService::FetchOutcome{});
    engine::Application::RunFrame();
    EXPECT_EQ(ProgressManager::CurrentRemoteStatus(), ProgressManager::RemoteStatus::SUCCESS);
    EXPECT_EQ(_events.fetched, 1);
    const GameData& now = ProgressManager::gameData();
    EXPECT_EQ(now.maxLeaderbordItems, 30);
    EXPECT_EQ(now.pickUpsValue.COIN, 2);
    // The server sent only COIN inside pickUpsValue, so the other values in that object keep what
    // they had.
    EXPECT_EQ(now.pickUpsValue.SMALL_PICKUP, 5);
    EXPECT_EQ(PlayerPrefs::GetString(kGameDataKey), now.ToJson());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, " Fetched : + " + now.ToJson()));

    // The next launch starts from the fetched values before its own request ends.
    ProgressManager::Reset();
    // After the reset the record comes from the store again, where the fetched 30 has replaced 42;
    // the new request is still open.
    EXPECT_EQ(ProgressManager::gameData().maxLeaderbordItems, 30);
    EXPECT_EQ(_remote->fetchCount, 2);
}

TEST_F(ProgressManagerTest, ABalanceRecordReadWhileTheNetworkWasAwayIsAskedForOnceMoreWhenItComes) {
    // The record is read before the cloud's service is in place, as the start-up does.
    RemoteConfigService::SetDefaultInstance(nullptr);
    _remote->serverValues = {{"maxLeaderbordItems", "60"}};
    // With neither service nor stored copy this is the built-in default.
    EXPECT_EQ(ProgressManager::gameData().maxLeaderbordItems, 20);
    // The request counts as finished although nothing was fetched, so the status alone does not
    // show that the server has been asked.
    EXPECT_EQ(ProgressManager::CurrentRemoteStatus(), ProgressManager::RemoteStatus::SUCCESS);

    RemoteConfigService::SetDefaultInstance(_remote);
    // Putting the service in place starts nothing by itself.
    EXPECT_EQ(_remote->fetchCount, 0);
    // Forcing the state only sets it; the dispatch is what tells the listeners of the change.
    engine::Network::ForceReachability(true);
    engine::Network::DispatchReachabilityChanges();
    EXPECT_EQ(_remote->fetchCount, 1) << "the network's arrival asks the service";
    _remote->CompleteFetch(RemoteConfigService::FetchOutcome{});
    engine::Application::RunFrame();
    EXPECT_EQ(ProgressManager::gameData().maxLeaderbordItems, 60);

    // Only once: a later loss and return of the network asks nothing more.
    engine::Network::ForceReachability(false);
    engine::Network::DispatchReachabilityChanges();
    engine::Network::ForceReachability(true);
    engine::Network::DispatchReachabilityChanges();
    EXPECT_EQ(_remote->fetchCount, 1);
    // Ends the forced state, so that it does not carry over to the tests that follow.
    engine::Network::ForceReachability(std::nullopt);
    engine::Network::DispatchReachabilityChanges();
}

TEST_F(ProgressManagerTest, RemoteErrorKeepsTheBalanceRecordAndReportsFailure) {
    _events.Subscribe();
    // This read also starts the request that fails below.
    const std::string before = ProgressManager::gameData().ToJson();
    RemoteConfigService::FetchOutcome failed;
    failed.task = RemoteConfigService::FetchTask::Faulted;
    failed.error = "server said 503";
    engine::LogCapture log;
    _remote->CompleteFetch(failed);
    engine::Application::RunFrame();
    EXPECT_EQ(ProgressManager::CurrentRemoteStatus(), ProgressManager::RemoteStatus::FAILURE);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Fetch error! server said 503"));
    // The event marks the end of the request, not its success, so a listener waiting for it goes
    // on after a failure too.
    EXPECT_EQ(_events.fetched, 1);
    EXPECT_EQ(ProgressManager::gameData().ToJson(), before);
    // A failed fetch writes nothing, so the defaults in use are not stored as if they had been
    // fetched.
    EXPECT_FALSE(PlayerPrefs::HasKey(kGameDataKey));
}

TEST_F(ProgressManagerTest, WithoutNetworkOrStoredCopyEveryReaderSeesTheDefaults) {
    RemoteConfigService::SetDefaultInstance(nullptr); // the game's own service: offline
    _events.Subscribe();
    // The status and the event are already there when this read returns; no frame has to run
    // first.
    const GameData& data = ProgressManager::gameData();
    EXPECT_EQ(ProgressManager::CurrentRemoteStatus(), ProgressManager::RemoteStatus::SUCCESS);
    EXPECT_EQ(_events.fetched, 1);
    EXPECT_EQ(data.version, 0);
    EXPECT_EQ(data.maxLeaderbordItems, 20);
    EXPECT_EQ(data.sessionsToSkipIntro, 3);
    EXPECT_EQ(data.pickUpsValue.SMALL_PICKUP, 5);
    EXPECT_EQ(data.pickUpsValue.MEDIUM_PICKUP, 25);
    EXPECT_EQ(data.pickUpsValue.LARGE_PICKUP, 50);
    EXPECT_EQ(data.pickUpsValue.GIANT_PICKUP, 100);
    EXPECT_EQ(data.pickUpsValue.COIN, 1);
    // Compares the whole text, which also covers the fields not listed above.
    EXPECT_EQ(data.ToJson(), GameData().ToJson());
}

TEST_F(ProgressManagerTest, PickUpValuesOutsideTheirRangeFromStoreOrRemoteFallBackToTheDefaults) {
    // What the probe stored: a small cracker worth 2147483647 overflowed the score.
    PlayerPrefs::SetString(
        kGameDataKey,
        R"({"pickUpsValue":{"SMALL_PICKUP":2147483647,"MEDIUM_PICKUP":-25,"COIN":-2147483648}})");
    ASSERT_TRUE(PlayerPrefs::Save());
    // A good and a bad value in one object: 60 is to be taken, while the coin value is above its
    // limit of 100.
    _remote->serverValues = {{"pickUpsValue", R"({"LARGE_PICKUP":60,"COIN":2147483647})"}};
    engine::LogCapture log;
    const GameData& stored = ProgressManager::gameData();
    // Each value is judged alone: 2147483647 is above 10000 and -25 is below 0, so both go back to
    // their defaults instead of to the nearest limit.
    EXPECT_EQ(stored.pickUpsValue.SMALL_PICKUP, 5);
    EXPECT_EQ(stored.pickUpsValue.MEDIUM_PICKUP, 25);
    EXPECT_EQ(stored.pickUpsValue.COIN, 1);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Warning, "pickUpsValue.SMALL_PICKUP 2147483647 is outside 0..10000"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "pickUpsValue.COIN -2147483648"));

    _remote->CompleteFetch(RemoteConfigService::FetchOutcome{});
    engine::Application::RunFrame();
    const GameData& fetched = ProgressManager::gameData();
    EXPECT_EQ(fetched.pickUpsValue.LARGE_PICKUP, 60) << "a value in range is taken";
    // The bad coin value is replaced by the default 1, though the good value next to it was
    // accepted.
    EXPECT_EQ(fetched.pickUpsValue.COIN, 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "pickUpsValue.COIN 2147483647 is outside 0..100"));
    EXPECT_EQ(PlayerPrefs::GetString(kGameDataKey), fetched.ToJson()) << "only checked values are stored";
}

TEST_F(ProgressManagerTest, OutOfRangeValuesInTheStoredRecordAreRepairedAndTheOriginalKept) {
    // What the probe stored; the game took these and wrote them back.
    const std::string stored =
        R"({"UserId":"u9","UserName":"Cat","HighScore":500,"TutorialState":99,"Currencies":{"Coins":-2147483648},)"
        R"("Settings":{"CurrentSkin":99,"MusicOn":false},"OwnedSkins":[99,2,-7],"Sessions":-4,"RewardVideoCount":9})";
    PlayerPrefs::SetString(kPlayerKey, stored);
    ASSERT_TRUE(PlayerPrefs::Save());
    engine::LogCapture log;
    // The repair happens during this first read, so no caller gets to see the values as stored.
    const PlayerData& data = ProgressManager::playerData();
    // An unknown state goes back to Start, and an unknown current skin to 0.
    EXPECT_EQ(data.TutorialState, ZorvGames::InnerPlayer::TutorialState::Start);
    EXPECT_EQ(data.Settings.CurrentSkin, 0);
    ASSERT_TRUE(data.OwnedSkins.has_value());
    // From [99,2,-7] only the known skin 2 is left. The default skin is not added, as the list did
    // not end up empty.
    EXPECT_EQ(*data.OwnedSkins, std::vector<CharacterSkin>{CharacterSkin::HeroCat});
    EXPECT_EQ(data.Currencies.Coins, 0);
    // A negative count becomes 0, whereas the reward videos, stored as 9, are brought to their
    // maximum.
    EXPECT_EQ(data.Sessions, 0);
    EXPECT_EQ(data.RewardVideoCount, PlayerData::MaxRewardVideoCounts);
    // Whatever was in range stays.
    EXPECT_EQ(data.UserId, "u9");
    EXPECT_EQ(data.HighScore, 500);
    EXPECT_FALSE(data.Settings.MusicOn);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "TutorialState 99 is out of range"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "OwnedSkins holds -7"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Currencies.Coins -2147483648"));
    // The text was valid JSON and most of it was used, yet the original is set aside just like an
    // unreadable one.
    EXPECT_EQ(PlayerPrefs::GetString("playerSave.zorv.corrupt"), stored);

    // The repaired record replaces the stored one at the next save; the original copy stays.
    engine::Application::RunFrames(ProgressManager::SAVE_CHECK_FRAMES);
    PlayerPrefs::Close();
    EXPECT_EQ(PlayerPrefs::GetString(kPlayerKey), ProgressManager::playerData().ToJson());
    EXPECT_EQ(PlayerPrefs::GetString("playerSave.zorv.corrupt"), stored);

    // A cloud copy with the same faults is repaired as it is merged.
    const std::string cloud = R"({"UserId":"u9","LastTime":)" +
                              std::to_string(ProgressManager::playerData().LastTime + 1) +
                              R"(,"TutorialState":-1,"Settings":{"CurrentSkin":7},"OwnedSkins":[99]})";
    // The cloud time is one tick past the local one, so the copy counts as newer and is taken.
    EXPECT_EQ(ProgressManager::MergeData(cloud), DataMergeResult::CloudDataNewest);
    EXPECT_EQ(ProgressManager::playerData().TutorialState, ZorvGames::InnerPlayer::TutorialState::Start);
    EXPECT_EQ(ProgressManager::playerData().Settings.CurrentSkin, 0);
    // The only skin in the cloud list was unknown. A list left empty by the repair gets the
    // default skin, unlike the stored list above.
    EXPECT_EQ(*ProgressManager::playerData().OwnedSkins, std::vector<CharacterSkin>{CharacterSkin::MainCat});
}

TEST_F(ProgressManagerTest, ALockedStoreDelaysTheSaveWithoutLosingTheRecord) {
    // Another program holds the store locked through a stretch of play; each save used to block
    // the frame for two seconds.
    SignedIn("u3");
    // Saves once while the store is still free, before the second connection takes its lock.
    ASSERT_TRUE(PlayerPrefs::Save());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(PlayerPrefs::path().c_str(), &other), SQLITE_OK);
    // An exclusive transaction takes the lock at once, so the manager's connection cannot write
    // until it ends.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
    ProgressManager::AddCoins(11);
    const auto before = std::chrono::steady_clock::now();
    // Five checks fall into these frames and all of them meet the lock. A single wait of two
    // seconds would already break the limit below.
    engine::Application::RunFrames(ProgressManager::SAVE_CHECK_FRAMES * 5);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2))
        << "five saves, none waited";
    // A failed write must leave the flag set, as it is the only thing that makes the next check
    // try again.
    EXPECT_TRUE(ProgressManager::isDataDirty()) << "still to be saved";

    // Ending the transaction releases the lock.
    ASSERT_EQ(sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // One more interval is enough: the next check saves the record without a new change.
    engine::Application::RunFrames(ProgressManager::SAVE_CHECK_FRAMES);
    EXPECT_FALSE(ProgressManager::isDataDirty());
    PlayerPrefs::Close();
    // Parsed back from the stored text, to show that the coins added during the lock have reached
    // the store.
    auto stored = engine::JsonUtility::FromJson<PlayerData>(PlayerPrefs::GetString(kPlayerKey));
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(stored->Currencies.Coins, 11);
}
