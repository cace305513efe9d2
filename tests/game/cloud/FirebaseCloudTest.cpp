#include "engine/core/Application.h"
#include "engine/net/NetModule.h"
#include "engine/net/WebRequest.h"
#include "game/cloud/FirebaseAuthentication.h"
#include "game/cloud/FirebaseDatabaseManager.h"
#include "server/PawboltServer.h"
#include "tests/support/EngineTest.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace ZorvGames::PlayerSystem::Firebase;

bool RunFramesUntil(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine::Application::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

/// The two REST clients against a real pawbolt-server started in-process on 127.0.0.1.
class FirebaseCloudTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        server::ServerOptions options;
        options.dataDir = _dataDir / "cloud";
        options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
        options.remoteConfigFile = testing_support::SourceDir() / "assets/cloud/remote-config.json";
        options.passwordLimits = server::PasswordHasher::Minimal();
        options.signUpsPerMinute = 0;
        options.log = [](const std::string&) {};
        _server = std::make_unique<server::PawboltServer>(options);
        std::string error;
        ASSERT_TRUE(_server->Start(error)) << error;
        _base = "http://127.0.0.1:" + std::to_string(_server->Port());
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
        _server.reset();
    }

    std::unique_ptr<FirebaseAuthentication> MakeAuth() {
        return std::make_unique<FirebaseAuthentication>(
            "@players.pawbolt.example",
            AccountServiceSettings{_base + "/identitytoolkit.googleapis.com",
                                   _base + "/securetoken.googleapis.com", "local-key"},
            [this] { return _connected; });
    }
    std::unique_ptr<FirebaseDatabaseManager> MakeDatabase(FirebaseAuthentication& auth) {
        return std::make_unique<FirebaseDatabaseManager>(
            _base, [this] { return _connected; },
            [&auth](std::function<void(const std::string&)> onToken) {
                auth.GetIdToken(std::move(onToken));
            });
    }

    /// The first-launch path: e-mail sign-in fails, anonymous sign-in and the link succeed.
    void FirstLaunch(FirebaseAuthentication& auth, const std::string& id) {
        bool failed = false;
        auth.SignInByUserId(
            id, [] { FAIL() << "a new id signed in"; },
            [&](const std::optional<std::string>&) { failed = true; });
        ASSERT_TRUE(RunFramesUntil([&] { return failed; }));
        bool anonymous = false;
        auth.SignInAnonymous([&] { anonymous = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(RunFramesUntil([&] { return anonymous; }));
        bool linked = false;
        auth.LinkByUserId(
            id, [&] { linked = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(RunFramesUntil([&] { return linked; }));
    }

    std::unique_ptr<server::PawboltServer> _server;
    std::string _base;
    bool _connected = true;
};

TEST_F(FirebaseCloudTest, CredentialsComeFromTheIdAndShortIdsStillMakeAPassword) {
    auto auth = MakeAuth();
    const Credential credential = auth->GetCredential("PlayerOne42");
    EXPECT_EQ(credential.email, "playerone42@players.pawbolt.example");
    EXPECT_EQ(credential.password, "PlayerOne42");
    EXPECT_EQ(auth->GetCredential("abc").password, "abcabc");
    EXPECT_EQ(FirebaseAuthentication::GetGuestName("abcdefgh"), "Guest_abcdef");
    EXPECT_EQ(FirebaseAuthentication::GetGuestName("abcd"), "Guest_abcd");

    bool called = false;
    auth->LinkByUserId(
        "PlayerOne42", [&] { called = true; }, [&](const auto&) { called = true; });
    for (int i = 0; i < 20; ++i)
        engine::Application::RunFrame();
    EXPECT_FALSE(called); // no account held: neither callback
}

TEST_F(FirebaseCloudTest, ASecondInstallWithTheSameIdReachesTheSameAccount) {
    for (const std::string& id : {std::string("Device-Id-Upper-7"), std::string("abc")}) {
        auto first = MakeAuth();
        FirstLaunch(*first, id);
        ASSERT_NE(first->User(), nullptr);
        const std::string account = first->User()->UserId;

        auto second = MakeAuth();
        bool signedIn = false;
        second->SignInByUserId(
            id, [&] { signedIn = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(RunFramesUntil([&] { return signedIn; })) << id;
        ASSERT_NE(second->User(), nullptr);
        EXPECT_EQ(second->User()->UserId, account) << id;
    }
}

TEST_F(FirebaseCloudTest, PlayerNodesAreWrittenCheckedAndRead) {
    auto auth = MakeAuth();
    FirstLaunch(*auth, "node-owner-1");
    auto db = MakeDatabase(*auth);
    const std::string uid = auth->User()->UserId;

    std::optional<bool> exists;
    db->CheckUserExists(uid, [&](bool e) { exists = e; });
    ASSERT_TRUE(RunFramesUntil([&] { return exists.has_value(); }));
    EXPECT_FALSE(*exists);
    std::optional<std::string> noNode;
    db->GetUserData(
        uid, [](const std::string&) { FAIL(); },
        [&](const std::optional<std::string>& e) { noNode = e.value_or(""); });
    ASSERT_TRUE(RunFramesUntil([&] { return noNode.has_value(); }));
    EXPECT_EQ(*noNode, "data is epmty or null");

    db->RegisterNewUser(uid, R"({"UserId":")" + uid + R"(","HighScore":0,"OwnedSkins":[0]})");
    db->UpdateUserValue(uid, "HighScore", engine::Json(340));
    db->UpdateUserValue(uid, "OwnedSkins", std::string("[0,2]"));
    db->UpdateUserValueSubValue(uid, "Currencies", "Coins", "25");
    std::optional<std::string> text;
    RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; });
    db->GetUserData(
        uid, [&](const std::string& t) { text = t; }, [](const auto& e) { FAIL() << e.value_or("?"); });
    ASSERT_TRUE(RunFramesUntil([&] { return text.has_value(); }));
    const auto node = engine::ParseJson(*text);
    ASSERT_TRUE(node);
    EXPECT_EQ(node.value()["HighScore"], 340);
    EXPECT_EQ(node.value()["OwnedSkins"], engine::Json::parse("[0,2]"));
    EXPECT_EQ(node.value()["Currencies"]["Coins"], 25);

    exists.reset();
    db->CheckUserExists(uid, [&](bool e) { exists = e; });
    ASSERT_TRUE(RunFramesUntil([&] { return exists.has_value(); }));
    EXPECT_TRUE(*exists);

    std::optional<std::string> missing;
    db->GetUserData(
        "someone-without-a-node", [](const std::string&) { FAIL(); },
        [&](const std::optional<std::string>& e) { missing = e.value_or(""); });
    ASSERT_TRUE(RunFramesUntil([&] { return missing.has_value(); }));
    EXPECT_NE(missing->find("Permission denied"), std::string::npos) << *missing; // another player's node

    std::optional<std::string> empty;
    db->GetUserData(
        "", [](const std::string&) { FAIL(); },
        [&](const std::optional<std::string>& e) { empty = e.value_or(""); });
    EXPECT_EQ(empty, "UserID = null!");
}

TEST_F(FirebaseCloudTest, TheLeaderboardComesBackHighestFirst) {
    auto reader = MakeAuth();
    FirstLaunch(*reader, "reader-0");
    auto readerDb = MakeDatabase(*reader);
    std::optional<std::optional<std::vector<LeaderBordData>>> none;
    readerDb->GetFirstNValuesFrom(20, 3.4028234663852886e38, false, [&](const auto& list) { none = list; },
                                  {});
    ASSERT_TRUE(RunFramesUntil([&] { return none.has_value(); }));
    EXPECT_FALSE(none->has_value()); // an empty leaderboard gives no list

    std::vector<std::unique_ptr<FirebaseAuthentication>> players;
    for (const auto& [name, score] :
         std::vector<std::pair<std::string, int>>{{"Ann", 10}, {"Bob", 50}, {"Cid", 30}}) {
        players.push_back(MakeAuth());
        FirstLaunch(*players.back(), "player-" + name);
        auto db = MakeDatabase(*players.back());
        db->UpdateLeaderBoard({players.back()->User()->UserId, name, score, 1});
        ASSERT_TRUE(RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; }));
    }
    const auto names = [&](double from, bool ascending, std::int64_t count) {
        std::optional<std::vector<std::string>> result;
        readerDb->GetFirstNValuesFrom(
            count, from, ascending,
            [&](const auto& list) {
                result.emplace();
                for (const auto& entry : list.value_or(std::vector<LeaderBordData>{}))
                    result->push_back(entry.UserName);
            },
            [](const auto& e) { FAIL() << e.value_or("?"); });
        EXPECT_TRUE(RunFramesUntil([&] { return result.has_value(); }));
        return result.value_or(std::vector<std::string>{});
    };
    EXPECT_EQ(names(3.4028234663852886e38, false, 2), (std::vector<std::string>{"Bob", "Cid"}));
    EXPECT_EQ(names(30, true, 2147483647), (std::vector<std::string>{"Bob", "Cid"}));
}

TEST_F(FirebaseCloudTest, NoConnectionSkipsWritesAndReportsReads) {
    auto auth = MakeAuth();
    FirstLaunch(*auth, "offline-1");
    _connected = false;
    auto db = MakeDatabase(*auth);
    db->UpdateUserValue(auth->User()->UserId, "HighScore", engine::Json(5));
    EXPECT_EQ(engine::WebRequest::inFlightCount(), 0u);
    std::optional<std::string> error;
    db->GetFirstNValuesFrom(
        5, 0, true, [](const auto&) { FAIL(); },
        [&](const std::optional<std::string>& e) { error = e.value_or(""); });
    EXPECT_EQ(error, "No Internet");
    std::optional<std::string> checkFailed;
    db->CheckUserExists(
        auth->User()->UserId, [](bool) { FAIL() << "an unanswered check is no answer"; },
        [&](const std::string& e) { checkFailed = e; });
    EXPECT_EQ(checkFailed, "No Internet");
}

TEST_F(FirebaseCloudTest, ARefreshedTokenKeepsTheAccountWriting) {
    auto auth = MakeAuth();
    FirstLaunch(*auth, "refresher-1");
    const std::string account = auth->User()->UserId;
    std::optional<bool> refreshed;
    auth->RefreshIdToken([&](bool ok) { refreshed = ok; });
    ASSERT_TRUE(RunFramesUntil([&] { return refreshed.has_value(); }));
    EXPECT_TRUE(*refreshed);
    EXPECT_EQ(auth->User()->UserId, account);
    EXPECT_FALSE(auth->User()->idToken.empty());

    auto db = MakeDatabase(*auth);
    db->UpdateUserValue(auth->User()->UserId, "Sessions", engine::Json(4));
    std::optional<std::string> text;
    RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; });
    db->GetUserData(auth->User()->UserId, [&](const std::string& t) { text = t; }, {});
    ASSERT_TRUE(RunFramesUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, R"({"Sessions":4})");
}

} // namespace
