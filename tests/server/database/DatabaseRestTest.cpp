/*
 * Checks the database's REST interface: writes and reads, partial updates, pushed keys, shallow
 * and indexed queries, refusals, restarts and failed starts. DatabaseRestTest signs up one player,
 * and most tests work below that player's node, named by Mine(), using his token. Tests that need
 * other rules or options change Options() first and then start a server again. A second fixture,
 * RequestLogTest, collects the server's log lines under a lock and checks that a request's line is
 * there by the time its answer has been read.
 */
#include "tests/server/support/ServerFixture.h"

#include <fstream>
#include <functional>
#include <mutex>
#include <vector>

namespace {

using server_test::ServerFixture;

class DatabaseRestTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        _player = SignUpAnonymous();
    }
    std::string Mine() const { return "users/" + _player.uid; }
    Player _player;
};

TEST_F(DatabaseRestTest, WritesReadBackAsTheGameWroteThem) {
    // LastTime is larger than 2^53 (about 9.007e15), so it would lose its last digits if it passed
    // through a double. Comparing it exactly, here and again after the field writes, shows that it
    // stays an integer.
    const nlohmann::json record = {
        {"UserId", _player.uid}, {"Currencies", {{"Coins", 120}}},   {"OwnedSkins", {0, 2}},
        {"HighScore", 340},      {"LastTime", 639012345678901234LL}, {"Settings", {{"Sound", true}}}};
    const auto put = Put(Mine(), _player.idToken, record);
    ASSERT_EQ(put.status, 200) << put.text;
    EXPECT_EQ(put.body, record);
    EXPECT_EQ(Get(Mine(), _player.idToken).body, record);

    // Field writes as the mirroring sends them.
    ASSERT_EQ(Put(Mine() + "/HighScore", _player.idToken, 500).status, 200);
    ASSERT_EQ(Put(Mine() + "/Currencies/Coins", _player.idToken, 7).status, 200);
    ASSERT_EQ(Put(Mine() + "/OwnedSkins", _player.idToken, {0, 2, 3}).status, 200);
    const auto now = Get(Mine(), _player.idToken).body;
    EXPECT_EQ(now["HighScore"], 500);
    EXPECT_EQ(now["Currencies"]["Coins"], 7);
    EXPECT_EQ(now["OwnedSkins"], nlohmann::json({0, 2, 3}));
    EXPECT_EQ(now["LastTime"], 639012345678901234LL);

    // A node that does not exist reads as null; DELETE removes; print=silent answers 204.
    EXPECT_TRUE(Get(Mine() + "/Nothing", _player.idToken).body.is_null());
    // Sent through _client because the Put() helper is not given the extra query argument here.
    // The value is read back afterwards, since an empty 204 does not show that anything was
    // stored.
    const auto silent = From(_client->Put(
        WithAuth(Mine() + "/Sessions", _player.idToken, "print=silent").c_str(), "3", "application/json"));
    EXPECT_EQ(silent.status, 204);
    EXPECT_TRUE(silent.text.empty());
    EXPECT_EQ(Get(Mine() + "/Sessions", _player.idToken).body, 3);
    ASSERT_EQ(Delete(Mine() + "/Settings", _player.idToken).status, 200);
    EXPECT_FALSE(Get(Mine(), _player.idToken).body.contains("Settings"));
}

TEST_F(DatabaseRestTest, PatchUpdatesOnlyTheNamedChildrenAndPostAddsOrderedKeys) {
    ASSERT_EQ(Put(Mine(), _player.idToken, {{"a", 1}, {"b", {{"c", 2}, {"d", 3}}}}).status, 200);
    // A key with a slash is a path below the node: "b/c" changes c and leaves its neighbour d at
    // 3, whereas a plain "b" would replace the whole child.
    const auto patch = Patch(Mine(), _player.idToken, {{"a", 10}, {"b/c", 20}, {"e", "new"}});
    ASSERT_EQ(patch.status, 200) << patch.text;
    EXPECT_EQ(Get(Mine(), _player.idToken).body,
              nlohmann::json({{"a", 10}, {"b", {{"c", 20}, {"d", 3}}}, {"e", "new"}}));
    // One path lies inside the other, so the result would depend on the order in which they were
    // applied; the request is refused instead.
    const auto overlapping = Patch(Mine(), _player.idToken, {{"b", 1}, {"b/c", 2}});
    EXPECT_EQ(overlapping.status, 400) << overlapping.text;

    std::vector<std::string> keys;
    for (int i = 0; i < 3; ++i) {
        const auto pushed = Post(Mine() + "/log", _player.idToken, i);
        ASSERT_EQ(pushed.status, 200) << pushed.text;
        keys.push_back(pushed.body["name"]);
        // The clock moves between the posts so that the keys get different times, and sorting them
        // as text must then give the order of posting.
        AdvanceSeconds(1);
    }
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // The second key must lead to the second value. This also catches repeated keys, which the
    // sorted check alone would let pass.
    EXPECT_EQ(Get(Mine() + "/log/" + keys[1], _player.idToken).body, 1);
}

TEST_F(DatabaseRestTest, ShallowReadsListKeysOnly) {
    ASSERT_EQ(Put(Mine(), _player.idToken, {{"deep", {{"x", 1}}}, {"flat", 5}}).status, 200);
    // A child that has children of its own is cut down to true, while a plain value is sent as it
    // is.
    EXPECT_EQ(Get(Mine(), _player.idToken, "shallow=true").body,
              nlohmann::json({{"deep", true}, {"flat", 5}}));
    // The encoded text is "$key" in quotes. A shallow read cannot be combined with ordering.
    EXPECT_EQ(Get(Mine(), _player.idToken, "shallow=true&orderBy=%22%24key%22").status, 400);
}

TEST_F(DatabaseRestTest, RefusedRequestsSayWhyAndChangeNothing) {
    ASSERT_EQ(Put(Mine(), _player.idToken, {{"keep", 1}}).status, 200);
    struct Case {
        const char* what;
        Answer answer;
        const char* errorPart;
    };
    // Two segments from Mine() and forty more give a path 42 levels deep.
    std::string deep = Mine();
    for (int i = 0; i < 40; ++i)
        deep += "/k";
    // The requests run while the table is built, after "keep" was stored. The last body is 1048576
    // + 10 letters plus two quotes, 1048588 bytes, which is 12 over the limit.
    const Case cases[] = {
        {"not JSON",
         From(_client->Put(WithAuth(Mine(), _player.idToken).c_str(), "{oops", "application/json")),
         "Invalid data"},
        {"bad key in data", Put(Mine(), _player.idToken, {{"a.b", 1}}), "keys may not contain"},
        {"path too deep", Put(deep, _player.idToken, 1), "Invalid path"},
        {"bad key in path", Get(Mine() + "/a$b", _player.idToken), "Invalid path"},
        {"no such route", From(_client->Get("/v1/nothing")), "No such service"},
        {"body over the cap",
         From(_client->Put(WithAuth(Mine(), _player.idToken).c_str(),
                           "\"" + std::string(1024 * 1024 + 10, 'x') + "\"", "application/json")),
         "larger than 1048576 bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_GE(c.answer.status, 400) << c.what;
        // This has to be an ASSERT, because value() on the next line throws when the body is not
        // an object.
        ASSERT_TRUE(c.answer.body.is_object()) << c.what << ": " << c.answer.text;
        EXPECT_NE(c.answer.body.value("error", "").find(c.errorPart), std::string::npos)
            << c.what << ": " << c.answer.text;
    }
    // Index 5 is the row with the oversized body, so a row added above it means changing this
    // number.
    EXPECT_EQ(cases[5].answer.status, 413);
    EXPECT_EQ(Get(Mine(), _player.idToken).body, nlohmann::json({{"keep", 1}}));
}

TEST_F(DatabaseRestTest, DataAndIndexesSurviveARestart) {
    const auto other = SignUpAnonymous();
    ASSERT_EQ(Put("leaderboard/" + _player.uid, _player.idToken, Entry(_player.uid, "Ann", 10)).status, 200);
    ASSERT_EQ(Put("leaderboard/" + other.uid, other.idToken, Entry(other.uid, "Bob", 30)).status, 200);
    ASSERT_EQ(Put(Mine(), _player.idToken, {{"Coins", 9}}).status, 200);
    Restart();
    EXPECT_EQ(Get(Mine(), _player.idToken).body, nlohmann::json({{"Coins", 9}}));
    // Ordered by HighScore, Ann has 10 and Bob 30, and the last one of that order is Bob. This
    // needs the index as well as the data after the restart.
    const auto top = Get("leaderboard", _player.idToken, "orderBy=%22HighScore%22&limitToLast=1");
    ASSERT_EQ(top.status, 200) << top.text;
    EXPECT_EQ(top.body.size(), 1u);
    EXPECT_TRUE(top.body.contains(other.uid));
}

TEST_F(DatabaseRestTest, AnIndexAddedToTheRulesIsBuiltOverExistingDataAtStart) {
    ASSERT_EQ(Put("leaderboard/" + _player.uid, _player.idToken, Entry(_player.uid, "Ann", 10)).status, 200);
    const auto other = SignUpAnonymous();
    ASSERT_EQ(Put("leaderboard/" + other.uid, other.idToken, Entry(other.uid, "Bob", 30)).status, 200);
    // Ordering by a field without an index is refused, which shows that the later success comes
    // from the changed rules.
    EXPECT_EQ(Get("leaderboard", _player.idToken, "orderBy=%22UserName%22").status, 400);

    std::ifstream in(Options().rulesFile);
    auto rules = nlohmann::json::parse(in);
    // HighScore stays in the list, since the assignment replaces the former value. The changed
    // rules go to a file in the test's own folder, so the file they were read from is untouched.
    rules["rules"]["leaderboard"][".indexOn"] = {"HighScore", "UserName"};
    const auto file = _dir / "rules-with-names.json";
    std::ofstream(file) << rules.dump(2);
    Options().rulesFile = file;
    Restart();
    const auto byName = Get("leaderboard", _player.idToken, "orderBy=%22UserName%22&equalTo=%22Bob%22");
    ASSERT_EQ(byName.status, 200) << byName.text;
    EXPECT_EQ(byName.body.size(), 1u);
    EXPECT_TRUE(byName.body.contains(other.uid));
}

TEST_F(DatabaseRestTest, ASecondServerOnAPortAlreadyServedRefusesToStart) {
    server::ServerOptions second = Options();
    // A data folder of its own leaves the port as the one thing the two servers share, so the
    // refusal can be put down to that.
    second.dataDir = _dir / "second";
    second.port = _server->Port();
    server::PawboltServer other(second);
    std::string error;
    EXPECT_FALSE(other.Start(error));
    EXPECT_NE(error.find(":" + std::to_string(_server->Port()) + " (in use"), std::string::npos) << error;
    // The first one still answers alone.
    EXPECT_EQ(Get(Mine(), _player.idToken).status, 200);
}

TEST_F(DatabaseRestTest, AStartWithUnreadableRulesNamesTheRuleAndServesNothing) {
    const auto file = _dir / "broken.rules.json";
    // The condition ends in "&&" with nothing after it, so it cannot be parsed. The error must
    // give the rule's path in the tree as well as the file's name.
    std::ofstream(file) << R"({"rules": {"users": {"$uid": {".write": "auth.uid == $uid &&"}}}})";
    Options().rulesFile = file;
    // The fixture's client and server go first, so that the new server does not meet a running one
    // on the same options.
    _client.reset();
    _server.reset();
    server::PawboltServer broken(Options());
    std::string error;
    EXPECT_FALSE(broken.Start(error));
    EXPECT_NE(error.find("rules/users/$uid/.write"), std::string::npos) << error;
    EXPECT_NE(error.find("broken.rules.json"), std::string::npos) << error;
}

} // namespace

namespace {

class RequestLogTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp(); // makes the test's folder, which the options name
        Options().logRequests = true;
        // The callback captures this, so the server must not log any more once the fixture object
        // is gone. The lock is needed because the server may call it from a thread other than the
        // test's.
        Options().log = [this](const std::string& line) {
            std::lock_guard lock(_lock);
            _lines.push_back(line);
        };
        Restart();
    }
    // Returns a copy made under the lock, so the test can look through it while new lines may
    // still arrive.
    std::vector<std::string> Lines() {
        std::lock_guard lock(_lock);
        return _lines;
    }
    std::mutex _lock;
    std::vector<std::string> _lines;
};

TEST_F(RequestLogTest, ARequestIsInTheLogBeforeItsAnswerReachesTheClient) {
    // On a kept-alive connection answers go out at once, so a log written after the sending
    // would often lag the client; every line must already be there when its answer is read.
    const Player player = SignUpAnonymous();
    const std::string mine = "users/" + player.uid;
    // The request is kept as a function and not as an answer, because it is sent anew in each
    // round with the log counted before and after it.
    struct Call {
        std::function<Answer()> send;
        std::string line;
    };
    const std::vector<Call> calls = {
        {[&] { return Put(mine + "/Sessions", player.idToken, 3); }, "PUT /" + mine + "/Sessions.json 200"},
        {[&] { return Get(mine, player.idToken); }, "GET /" + mine + ".json 200"},
        {[&] { return Get("users/someone-else", player.idToken); }, "GET /users/someone-else.json 401"},
        {[&] { return From(_client->Get("/no/such/service")); }, "GET /no/such/service 404"},
    };
    // A line written too late would show up only now and then, so the four calls are repeated 50
    // times, 200 requests in all.
    for (int round = 0; round < 50; ++round) {
        for (const Call& call : calls) {
            // Counting right before each call leaves out earlier lines, such as the one for the
            // sign-up. The log must then grow by exactly one, without waiting or trying again.
            const std::size_t before = Lines().size();
            call.send();
            const std::vector<std::string> lines = Lines();
            ASSERT_EQ(lines.size(), before + 1) << "round " << round << ": " << call.line;
            // The whole line is compared: verb, path and status, with no query string after the
            // path.
            EXPECT_EQ(lines.back(), "[pawbolt-server] " + call.line);
        }
    }
}

} // namespace
