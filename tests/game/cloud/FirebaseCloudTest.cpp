/*
 * Runs the account client and the database client over real HTTP against a server in the same
 * process, under the shipped database rules. The account client obtains an ID token, a callback
 * hands it to the database client, and the server checks it before it reads or writes a node. The
 * fixture owns a connection flag and an offset on the server's clock, so tests can go offline or
 * age a token without waiting. Answers from the server need frames to arrive: a test runs them
 * until its callback has fired or no request is in flight, and only then looks at the result.
 */
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/io/JsonUtility.h"
#include "engine/net/NetModule.h"
#include "engine/net/WebRequest.h"
#include "game/cloud/FirebaseAuthentication.h"
#include "game/cloud/FirebaseDatabaseManager.h"
#include "server/PawboltServer.h"
#include "server/core/Crypto.h"
#include "tests/support/EngineTest.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace ZorvGames::PlayerSystem::Firebase;

// The limit is wall time and not engine time. That matters for FirebaseTokenLifetimeTest, where
// each frame moves the engine's clock by a third of a second and ten engine seconds would be over
// after 30 frames.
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
    // The server starts before the engine because its port is known only after Start, and the
    // clients' base address is built from that port.
    void SetUp() override {
        server::ServerOptions options;
        options.dataDir = _dataDir / "cloud";
        options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
        options.remoteConfigFile = testing_support::SourceDir() / "assets/cloud/remote-config.json";
        options.passwordLimits = server::PasswordHasher::Minimal();
        // Zero lifts the limit instead of forbidding sign-ups; the tests make several accounts
        // within seconds from one address.
        options.signUpsPerMinute = 0;
        // The server reads its time here: real time in milliseconds plus the test's offset. The
        // lambda holds the fixture's pointer, so the server must be gone before the fixture is.
        options.clock = [this] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count() +
                   _clockOffsetMs.load();
        };
        options.log = [](const std::string&) {};
        _server = std::make_unique<server::PawboltServer>(options);
        std::string error;
        ASSERT_TRUE(_server->Start(error)) << error;
        _base = "http://127.0.0.1:" + std::to_string(_server->Port());
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        EngineTest::SetUp();
    }
    // The engine goes down first, while the server still exists to answer whatever is under way;
    // the server is destroyed last.
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
        _server.reset();
    }

    // Both service addresses lead to the one local server and differ only in their path prefix.
    // The flag is read whenever the client asks, so a test can go offline after the client has
    // been made.
    std::unique_ptr<FirebaseAuthentication> MakeAuth() {
        return std::make_unique<FirebaseAuthentication>(
            "@players.pawbolt.example",
            AccountServiceSettings{_base + "/identitytoolkit.googleapis.com",
                                   _base + "/securetoken.googleapis.com", "local-key"},
            [this] { return _connected; });
    }
    /// A database client that signs every request with this token.
    std::unique_ptr<FirebaseDatabaseManager> MakeDatabase(std::string token) {
        // The token is copied and handed over at once, and it is never renewed. This lets a test
        // send a stale or forged token, which an account client would not supply.
        return std::make_unique<FirebaseDatabaseManager>(
            _base, [this] { return _connected; },
            [token](std::function<void(const std::string&)> onToken) { onToken(token); });
    }
    std::unique_ptr<FirebaseDatabaseManager> MakeDatabase(FirebaseAuthentication& auth) {
        // The account client is held by reference and must outlive the returned database client.
        // The token is asked for when it is needed and not when the client is built, so a client
        // made before a refresh uses the new token after it. The answer may come later, if
        // GetIdToken has to refresh first.
        return std::make_unique<FirebaseDatabaseManager>(
            _base, [this] { return _connected; },
            [&auth](std::function<void(const std::string&)> onToken) {
                auth.GetIdToken(std::move(onToken));
            });
    }

    /// The first-launch path: e-mail sign-in fails, anonymous sign-in and the link succeed.
    void FirstLaunch(FirebaseAuthentication& auth, const std::string& id) {
        // A failed ASSERT_ ends only this helper; the calling test goes on with whatever account
        // the client holds.
        bool failed = false;
        auth.SignInByUserId(
            id, [] { FAIL() << "a new id signed in"; },
            [&](const std::optional<std::string>&) { failed = true; });
        ASSERT_TRUE(RunFramesUntil([&] { return failed; }));
        // The anonymous sign-in has to be complete before the link starts: LinkByUserId without an
        // account calls neither callback, and the wait below would run into its limit.
        bool anonymous = false;
        auth.SignInAnonymous([&] { anonymous = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(RunFramesUntil([&] { return anonymous; }));
        bool linked = false;
        auth.LinkByUserId(
            id, [&] { linked = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
        ASSERT_TRUE(RunFramesUntil([&] { return linked; }));
    }

    /// The node and the entry of a player as he reads them himself.
    engine::Json Snapshot(FirebaseDatabaseManager& own, const std::string& uid) {
        // Errors are stored in the snapshot as text instead of failing the test, so a node that
        // turns unreadable also shows up as a difference between two snapshots.
        engine::Json snapshot;
        bool node = false, entry = false;
        own.GetUserData(
            uid,
            [&](const std::string& t) {
                snapshot["users"] = engine::ParseJson(t).value();
                node = true;
            },
            [&](const auto& e) {
                snapshot["users"] = e.value_or("?");
                node = true;
            });
        // Starting at score 0 and going up, 100 entries cover the whole leaderboard of these
        // tests. With no entries the "leaderboard" key is not made at all.
        own.GetFirstNValuesFrom(
            100, 0, true,
            [&](const auto& list) {
                for (const auto& e : list.value_or(std::vector<LeaderBordData>{}))
                    snapshot["leaderboard"].push_back(engine::JsonUtility::ToJsonValue(e));
                entry = true;
            },
            [&](const auto& e) {
                snapshot["leaderboard"] = e.value_or("?");
                entry = true;
            });
        EXPECT_TRUE(RunFramesUntil([&] { return node && entry; }));
        return snapshot;
    }

    std::unique_ptr<server::PawboltServer> _server;
    std::string _base;
    bool _connected = true;
    // Atomic because the test changes it while the server may be reading it on another thread. It
    // ages the tokens in the server's eyes only; the engine's clock stays as it is.
    std::atomic<std::int64_t> _clockOffsetMs{0};
};

TEST_F(FirebaseCloudTest, CredentialsComeFromTheIdAndShortIdsStillMakeAPassword) {
    auto auth = MakeAuth();
    const Credential credential = auth->GetCredential("PlayerOne42");
    // Only the address is put in lower case; the password keeps the id as given. Two ids that
    // differ just in case therefore share an address but not a password.
    EXPECT_EQ(credential.email, "playerone42@players.pawbolt.example");
    EXPECT_EQ(credential.password, "PlayerOne42");
    // Firebase wants at least six characters in a password, so the three of "abc" are repeated to
    // make six.
    EXPECT_EQ(auth->GetCredential("abc").password, "abcabc");
    // The guest name takes the first six characters of the id, or the whole id when it is shorter.
    EXPECT_EQ(FirebaseAuthentication::GetGuestName("abcdefgh"), "Guest_abcdef");
    EXPECT_EQ(FirebaseAuthentication::GetGuestName("abcd"), "Guest_abcd");

    bool called = false;
    auth->LinkByUserId(
        "PlayerOne42", [&] { called = true; }, [&](const auto&) { called = true; });
    // A callback that must not come cannot be waited for, so a fixed number of frames gives it the
    // chance to show up.
    for (int i = 0; i < 20; ++i)
        engine::Application::RunFrame();
    EXPECT_FALSE(called); // no account held: neither callback
}

TEST_F(FirebaseCloudTest, ASecondInstallWithTheSameIdReachesTheSameAccount) {
    // The first id is changed on its way into the address and the second on its way into the
    // password. Both must come out the same on a second client, or that client would miss the
    // account.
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
    // The same missing node is a plain "false" for CheckUserExists but an error for GetUserData,
    // with a fixed text that is compared letter for letter.
    std::optional<std::string> noNode;
    db->GetUserData(
        uid, [](const std::string&) { FAIL(); },
        [&](const std::optional<std::string>& e) { noNode = e.value_or(""); });
    ASSERT_TRUE(RunFramesUntil([&] { return noNode.has_value(); }));
    EXPECT_EQ(*noNode, "data is epmty or null");

    // The order of the writes matters: registering sets the whole node, with HighScore 0 and
    // OwnedSkins [0], and the later writes change parts of it. Applied last, it would undo the
    // 340, the [0,2] and the coins.
    db->RegisterNewUser(uid, R"({"UserId":")" + uid + R"(","HighScore":0,"OwnedSkins":[0]})");
    db->UpdateUserValue(uid, "HighScore", engine::Json(340));
    // A string argument is taken as JSON text: "[0,2]" is stored as an array and, in the next
    // call, "25" as a number. The second call also creates the Currencies parent, which the
    // registered node does not have.
    db->UpdateUserValue(uid, "OwnedSkins", std::string("[0,2]"));
    db->UpdateUserValueSubValue(uid, "Currencies", "Coins", "25");
    std::optional<std::string> text;
    // These writes are given no callback, so an empty request queue is the sign that they are done
    // and the node can be read.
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

    // This node does not exist either, yet the answer is the refusal and not the text for a
    // missing node, so a player cannot learn from it which other ids exist.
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
    // No frame runs between the call and this check: an empty id is answered before GetUserData
    // returns.
    EXPECT_EQ(empty, "UserID = null!");
}

TEST_F(FirebaseCloudTest, TheLeaderboardComesBackHighestFirst) {
    auto reader = MakeAuth();
    FirstLaunch(*reader, "reader-0");
    auto readerDb = MakeDatabase(*reader);
    // The outer optional tells whether the callback came; the inner one is the client's own
    // answer, which is absent for an empty leaderboard.
    std::optional<std::optional<std::vector<LeaderBordData>>> none;
    // The start value lies above any score used here, so going down from it takes in the whole
    // board.
    readerDb->GetFirstNValuesFrom(20, 3.4028234663852886e38, false, [&](const auto& list) { none = list; },
                                  {});
    ASSERT_TRUE(RunFramesUntil([&] { return none.has_value(); }));
    EXPECT_FALSE(none->has_value()); // an empty leaderboard gives no list

    std::vector<std::unique_ptr<FirebaseAuthentication>> players;
    for (const auto& [name, score] :
         std::vector<std::pair<std::string, int>>{{"Ann", 10}, {"Bob", 50}, {"Cid", 30}}) {
        // Each player writes his entry through his own client and token. The wait belongs inside
        // the loop because the database client is destroyed at the end of each pass.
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
                // Sets the result even when the client gives no list, so an empty board ends the
                // wait with an empty vector and not with a timeout.
                result.emplace();
                for (const auto& entry : list.value_or(std::vector<LeaderBordData>{}))
                    result->push_back(entry.UserName);
            },
            [](const auto& e) { FAIL() << e.value_or("?"); });
        EXPECT_TRUE(RunFramesUntil([&] { return result.has_value(); }));
        return result.value_or(std::vector<std::string>{});
    };
    // The board holds Bob 50, Cid 30 and Ann 10. Two entries down from the top leave Ann out.
    // Upwards from 30 keeps Cid, since the start value is included, and the list still comes back
    // highest first.
    EXPECT_EQ(names(3.4028234663852886e38, false, 2), (std::vector<std::string>{"Bob", "Cid"}));
    EXPECT_EQ(names(30, true, 2147483647), (std::vector<std::string>{"Bob", "Cid"}));
}

TEST_F(FirebaseCloudTest, NoConnectionSkipsWritesAndReportsReads) {
    auto auth = MakeAuth();
    FirstLaunch(*auth, "offline-1");
    // Goes offline only now, because the first launch needs the server.
    _connected = false;
    auto db = MakeDatabase(*auth);
    db->UpdateUserValue(auth->User()->UserId, "HighScore", engine::Json(5));
    // Checked straight after the call, before a frame runs: the write was dropped and not queued
    // for later.
    EXPECT_EQ(engine::WebRequest::inFlightCount(), 0u);
    std::optional<std::string> error;
    db->GetFirstNValuesFrom(
        5, 0, true, [](const auto&) { FAIL(); },
        [&](const std::optional<std::string>& e) { error = e.value_or(""); });
    EXPECT_EQ(error, "No Internet");
    // The check has an error callback of its own, since answering "false" would claim that the
    // player has no node. Like the read above, it reports before the call returns, with no frames
    // run.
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
    // A refresh renews the token but must not change the account, as the player's node is stored
    // under this id.
    EXPECT_EQ(auth->User()->UserId, account);
    EXPECT_FALSE(auth->User()->idToken.empty());

    auto db = MakeDatabase(*auth);
    db->UpdateUserValue(auth->User()->UserId, "Sessions", engine::Json(4));
    std::optional<std::string> text;
    RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; });
    db->GetUserData(auth->User()->UserId, [&](const std::string& t) { text = t; }, {});
    ASSERT_TRUE(RunFramesUntil([&] { return text.has_value(); }));
    // No RegisterNewUser came before, so the single value created the node and is the only thing
    // in it.
    EXPECT_EQ(*text, R"({"Sessions":4})");
}

TEST_F(FirebaseCloudTest, PlayerAReachesNoneOfBsNodesThroughTheClientWhateverTokenItSends) {
    auto a = MakeAuth();
    FirstLaunch(*a, "player-a");
    auto b = MakeAuth();
    FirstLaunch(*b, "player-b");
    const std::string bid = b->User()->UserId;
    auto bDb = MakeDatabase(*b);
    bDb->RegisterNewUser(bid, R"({"UserId":")" + bid + R"(","HighScore":40,"Currencies":{"Coins":9}})");
    bDb->UpdateLeaderBoard({bid, "Bee", 40, 1});
    ASSERT_TRUE(RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; }));
    const engine::Json before = Snapshot(*bDb, bid);
    // Makes sure that there is something to protect: had the setup writes failed, comparing two
    // bare snapshots later would pass without proving anything.
    ASSERT_EQ(before["users"]["Currencies"]["Coins"], 9) << before.dump();

    using server::Crypto;
    const std::string aToken = a->User()->idToken, bToken = b->User()->idToken;
    // Cuts out one of a token's dot-separated parts: 0 is the header, 1 the claims, 2 the
    // signature. For "aa.bb.cc" and index 1 the start is 3 and the next dot is at 5, which gives
    // "bb". After the last part no dot is found, and substr then runs to the end.
    const auto part = [](const std::string& token, int index) {
        std::size_t start = 0;
        for (int i = 0; i < index; ++i)
            start = token.find('.', start) + 1;
        return token.substr(start, token.find('.', start) - start);
    };
    engine::Json claims = engine::ParseJson(*Crypto::Base64UrlDecode(part(aToken, 1))).value();
    claims["sub"] = bid;
    claims["user_id"] = bid;
    std::string badSignature = bToken;
    // The last character but one is changed because the final one of a base64url text can hold
    // unused bits, and altering only those may decode to the same signature. The choice between
    // 'A' and 'B' makes sure that the character really differs.
    badSignature[badSignature.size() - 2] = badSignature[badSignature.size() - 2] == 'A' ? 'B' : 'A';
    // The first token is valid, so only the rules can refuse it. The others name B, or nobody,
    // without a signature that fits.
    const std::vector<std::pair<std::string, std::string>> tokens = {
        {"A's own token", aToken},
        {"A's signature over claims edited to B",
         part(aToken, 0) + "." + Crypto::Base64UrlEncode(claims.dump()) + "." + part(aToken, 2)},
        {"B's claims under alg none",
         Crypto::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." + part(bToken, 1) + "."},
        {"B's token with a bad signature", badSignature},
        {"no token", ""},
        {"garbage", "not.a.token"},
    };
    for (const auto& [name, token] : tokens) {
        auto db = MakeDatabase(token);
        // The writes below go to whole nodes, single values and leaderboard fields. They report
        // nothing to the test, so their refusal is judged by comparing B's snapshots.
        db->RegisterNewUser(bid, R"({"UserId":"mallory"})");
        db->UpdateUserData(bid, R"({"UserId":"mallory"})");
        db->UpdateUserValue(bid, "HighScore", engine::Json(999999));
        db->UpdateUserValue(bid, "Currencies", std::string(R"({"Coins":999999})"));
        db->UpdateUserValueSubValue(bid, "Currencies", "Coins", "999999");
        db->UpdateLeaderBoard({bid, "Mallory", 999999, 3});
        db->UpdateLeaderBordField(bid, "HighScore", engine::Json(999999));
        db->UpdateLeaderBordField(bid, "CharacterSkin", engine::Json(3));
        // The prefix on a successful read keeps returned data from being mistaken for one of the
        // accepted refusals.
        std::optional<std::string> read;
        db->GetUserData(
            bid, [&](const std::string& t) { read = "read: " + t; },
            [&](const std::optional<std::string>& e) { read = e.value_or("no reason"); });
        ASSERT_TRUE(RunFramesUntil([&] { return read.has_value(); })) << name;
        // Refused with the server's reason ("Permission denied", "Could not parse auth token.").
        EXPECT_TRUE(*read == "Permission denied" || *read == "Could not parse auth token.")
            << name << ": " << *read;
        // Waits out the writes as well; one that landed after the snapshot would go unnoticed.
        ASSERT_TRUE(RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; }));
        EXPECT_EQ(Snapshot(*bDb, bid), before) << name;
    }
}

TEST_F(FirebaseCloudTest, AnExpiredTokenIsRefusedAndARefreshedOneWritesAgain) {
    auto auth = MakeAuth();
    FirstLaunch(*auth, "expiring-1");
    const std::string uid = auth->User()->UserId;
    auto db = MakeDatabase(*auth);
    db->UpdateUserValue(uid, "HighScore", engine::Json(5));
    ASSERT_TRUE(RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; }));

    _clockOffsetMs = 2 * 3600 * 1000; // the server's clock is two hours on: the token has expired
    const std::string oldToken = auth->User()->idToken;
    // Keeps the old token for good, while the client made above follows the account client to the
    // new one.
    auto stale = MakeDatabase(oldToken);
    std::optional<std::string> refused;
    stale->GetUserData(
        uid, [&](const std::string&) { refused = "read"; },
        [&](const std::optional<std::string>& e) { refused = e.value_or(""); });
    ASSERT_TRUE(RunFramesUntil([&] { return refused.has_value(); }));
    EXPECT_EQ(*refused, "Auth token is expired");
    // Writes 6 over the stored 5, so the final read can tell whether the expired token got
    // through.
    stale->UpdateUserValue(uid, "HighScore", engine::Json(6));
    ASSERT_TRUE(RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; }));

    // Asked for by hand, since only the server's clock was moved and the game's own clock gives no
    // reason for a refresh.
    std::optional<bool> refreshed;
    auth->RefreshIdToken([&](bool ok) { refreshed = ok; });
    ASSERT_TRUE(RunFramesUntil([&] { return refreshed.has_value(); }));
    ASSERT_TRUE(*refreshed);
    EXPECT_NE(auth->User()->idToken, oldToken);
    std::optional<std::string> text;
    // This client was made before the refresh; it can read again because it asks the account
    // client for the token anew.
    db->GetUserData(uid, [&](const std::string& t) { text = t; }, {});
    ASSERT_TRUE(RunFramesUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, R"({"HighScore":5})"); // the stale write changed nothing
}

/// Frames of a third of a second, so that an hour of the game's clock passes quickly.
class FirebaseTokenLifetimeTest : public FirebaseCloudTest {
protected:
    engine::AppOptions Options() const override {
        engine::AppOptions o = FirebaseCloudTest::Options();
        // At this step, 56 minutes are 3360 seconds or about 10080 frames, which the tests run
        // without sleeping.
        o.fixedDt = 1.0 / 3.0;
        return o;
    }
};

TEST_F(FirebaseTokenLifetimeTest, TheIdTokenIsRefreshedBeforeItExpires) {
    auto auth = MakeAuth();
    FirstLaunch(*auth, "long-session-1");
    const std::string first = auth->User()->idToken;
    const double signedInAt = engine::Time::realtimeSinceStartup();
    std::string token;
    // No frame runs before the check, so a fresh token is handed over within the call itself.
    auth->GetIdToken([&](const std::string& t) { token = t; });
    EXPECT_EQ(token, first); // fresh: used as it is

    // 56 minutes later (the token lives an hour): refreshed before use.
    while (engine::Time::realtimeSinceStartup() < signedInAt + 56 * 60)
        engine::Application::RunFrame();
    // Two clocks are in play: the loop moved the game's, which decides when to refresh, and this
    // moves the server's, which decides what has expired. They have to go forward together for the
    // test to mean anything.
    _clockOffsetMs = 56 * 60 * 1000;
    // Emptied so that the wait below sees the new token arrive; it comes over the network this
    // time and needs frames.
    token.clear();
    auth->GetIdToken([&](const std::string& t) { token = t; });
    ASSERT_TRUE(RunFramesUntil([&] { return !token.empty(); }));
    EXPECT_NE(token, first);
    auto db = MakeDatabase(*auth);
    db->UpdateUserValue(auth->User()->UserId, "Sessions", engine::Json(2));
    // The first token ran out at minute 60, while the one issued at about minute 56 lasts until
    // about minute 116. At minute 62 only the refreshed token can still read the node.
    _clockOffsetMs = 62 * 60 * 1000; // the first token is dead now; the refreshed one is not
    std::optional<std::string> text;
    RunFramesUntil([] { return engine::WebRequest::inFlightCount() == 0; });
    db->GetUserData(auth->User()->UserId, [&](const std::string& t) { text = t; }, {});
    ASSERT_TRUE(RunFramesUntil([&] { return text.has_value(); }));
    EXPECT_EQ(*text, R"({"Sessions":2})");
}

TEST_F(FirebaseTokenLifetimeTest, ALinkTriedAgainAnHourLaterKeepsTheAnonymousAccount) {
    auto auth = MakeAuth();
    bool anonymous = false;
    auth->SignInAnonymous([&] { anonymous = true; }, [](const auto& e) { FAIL() << e.value_or("?"); });
    ASSERT_TRUE(RunFramesUntil([&] { return anonymous; }));
    EXPECT_TRUE(auth->User()->Email.empty()) << "an anonymous account";
    const std::string account = auth->User()->UserId;
    const double madeAt = engine::Time::realtimeSinceStartup();

    // The first link failed (a passing fault); the next one comes when the ID token is dead.
    while (engine::Time::realtimeSinceStartup() < madeAt + 62 * 60)
        engine::Application::RunFrame();
    // Past minute 60 the server refuses the token from the sign-in, so the link can succeed only
    // if the client renews it first.
    _clockOffsetMs = 62 * 60 * 1000;
    std::optional<std::string> error;
    bool linked = false;
    auth->LinkByUserId(
        "late-linker-1", [&] { linked = true; }, [&](const auto& e) { error = e.value_or("no reason"); });
    // Waits for either outcome, so a refusal is reported with its reason and not as a timeout.
    ASSERT_TRUE(RunFramesUntil([&] { return linked || error.has_value(); }));
    EXPECT_TRUE(linked) << error.value_or("");
    ASSERT_NE(auth->User(), nullptr);
    // The same id shows that the link extended the anonymous account and did not replace it with a
    // new one; its address, empty before, now comes from the linked id.
    EXPECT_EQ(auth->User()->UserId, account);
    EXPECT_EQ(auth->User()->Email, "late-linker-1@players.pawbolt.example");
}

} // namespace
