/*
 * Runs the in-process cloud behind the engine's own HTTP client: accounts, the database under its
 * rules and the remote config template, served from one loopback port. Exchange sends a request
 * and pumps engine frames until the answer is in; SignUp uses it to get the token and id that
 * database requests then carry in their URL. The data and the token secret live in the data
 * folder, so a cloud restarted over that folder, or several running over it at once, accept the
 * same tokens.
 */
#include "game/cloud/EmbeddedCloud.h"

#include "engine/core/Application.h"
#include "engine/io/Json.h"
#include "engine/io/Paths.h"
#include "engine/net/NetModule.h"
#include "engine/net/WebRequest.h"
#include "tests/support/EngineTest.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <thread>

namespace {

using namespace ZorvGames::PlayerSystem::Firebase;
namespace fs = std::filesystem;

/// The adapter alone, over HTTP on 127.0.0.1 (the engine runs only to deliver the requests).
class EmbeddedCloudTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // The module list belongs to Application and not to the fixture, so TearDown clears it
        // again; otherwise the module would still be registered when the next test adds its own.
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
    }

    EmbeddedCloudOptions Options(const fs::path& dataDir) const {
        EmbeddedCloudOptions o;
        o.dataDir = dataDir;
        // The rules and the template come straight from the source tree, so these tests check the
        // shipped files and not copies made for testing.
        o.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
        o.remoteConfigFile = testing_support::SourceDir() / "assets/cloud/remote-config.json";
        o.minimalPasswordHashing = true;
        return o;
    }

    /// Sends the request and runs frames until it is delivered (10 s at most). The connection is
    /// not kept: a cloud stopped while a client holds an idle connection waits for it to time out.
    std::shared_ptr<engine::WebRequest> Exchange(std::shared_ptr<engine::WebRequest> request) {
        request->SetRequestHeader("Connection", "close");
        request->Send();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The deadline turns a request that never completes into a failed expectation instead of a
        // hung run. The request is returned in either case.
        while (!request->isDone() && std::chrono::steady_clock::now() < end) {
            engine::Application::RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(request->isDone());
        return request;
    }
    /// An anonymous account's ID token and id from the cloud at `host`.
    std::pair<std::string, std::string> SignUp(const std::string& host) {
        auto r =
            Exchange(engine::WebRequest::Post(host + "/identitytoolkit.googleapis.com/v1/accounts:signUp",
                                              R"({"returnSecureToken": true})", "application/json"));
        auto answer = engine::ParseJson(r->text());
        EXPECT_TRUE(answer.ok() && answer.value().contains("idToken")) << r->text();
        // ASSERT_ cannot be used in a function that returns a value, so a bad answer gives an
        // empty pair and callers assert that the token is not empty.
        if (!answer.ok() || !answer.value().contains("idToken"))
            return {};
        return {answer.value()["idToken"].get<std::string>(), answer.value()["localId"].get<std::string>()};
    }
};

TEST_F(EmbeddedCloudTest, ServesAccountsTheRuledDatabaseAndRemoteConfigOnLoopback) {
    EmbeddedCloud cloud(Options(_dataDir / "cloud"));
    ASSERT_TRUE(cloud.Start().ok());
    ASSERT_TRUE(cloud.isRunning());
    const std::string host = cloud.Host();
    // The test asks for no particular port, so only the form of the address is checked here, and
    // the number is then compared with Port().
    EXPECT_TRUE(std::regex_match(host, std::regex(R"(http://127\.0\.0\.1:[0-9]+)"))) << host;
    EXPECT_EQ(host, "http://127.0.0.1:" + std::to_string(cloud.Port()));

    const auto [token, uid] = SignUp(host);
    ASSERT_FALSE(token.empty());
    // The shipped rules are in force: the player's own node is his, nobody else's is.
    auto own = Exchange(engine::WebRequest::Put(host + "/users/" + uid + ".json?auth=" + token,
                                                R"({"Coins": 7})", "application/json"));
    EXPECT_EQ(own->responseCode(), 200) << own->text();
    // The path names a single leaf, so the body is the bare JSON value 7 and not an object around
    // it.
    auto read = Exchange(engine::WebRequest::Get(host + "/users/" + uid + "/Coins.json?auth=" + token));
    EXPECT_EQ(read->text(), "7");
    // A valid token on a foreign node and a missing token on the own node both give 401: the rules
    // look at who is asking, not only at whether a token came along.
    auto other = Exchange(engine::WebRequest::Get(host + "/users/someone-else.json?auth=" + token));
    EXPECT_EQ(other->responseCode(), 401) << other->text();
    auto signedOut = Exchange(engine::WebRequest::Get(host + "/users/" + uid + ".json"));
    EXPECT_EQ(signedOut->responseCode(), 401) << signedOut->text();

    // The shipped template is served.
    auto config =
        Exchange(engine::WebRequest::Post(host + "/v1/projects/pawbolt-local/namespaces/firebase:fetch",
                                          R"({"appInstanceId": "x"})", "application/json"));
    auto entries = engine::ParseJson(config->text());
    ASSERT_TRUE(entries.ok()) << config->text();
    EXPECT_EQ(entries.value()["state"], "UPDATE");
    EXPECT_TRUE(entries.value()["entries"].contains("maxLeaderbordItems")) << config->text();
    EXPECT_TRUE(fs::is_regular_file(_dataDir / "cloud" / "pawbolt.db"));
}

TEST_F(EmbeddedCloudTest, StopClosesThePortAndARestartKeepsTheAccounts) {
    const fs::path data = _dataDir / "cloud";
    std::string host, token, uid;
    {
        // The block ends the first cloud's life before the second one opens the same folder; host,
        // token and uid are declared outside because they are needed afterwards.
        EmbeddedCloud cloud(Options(data));
        ASSERT_TRUE(cloud.Start().ok());
        host = cloud.Host();
        std::tie(token, uid) = SignUp(host);
        ASSERT_FALSE(token.empty());
        Exchange(engine::WebRequest::Put(host + "/users/" + uid + ".json?auth=" + token, R"({"Coins": 3})",
                                         "application/json"));
        cloud.Stop();
        cloud.Stop(); // twice is harmless
        EXPECT_FALSE(cloud.isRunning());
        EXPECT_EQ(cloud.Host(), "");
        // Uses the copy of the address taken before Stop, as cloud.Host() is empty by now. A
        // refused connection counts as a network error and carries no HTTP status from the cloud.
        auto refused = Exchange(engine::WebRequest::Get(host + "/users/" + uid + ".json?auth=" + token));
        EXPECT_TRUE(refused->isNetworkError()) << "nothing listens after Stop";
    }
    EmbeddedCloud again(Options(data));
    ASSERT_TRUE(again.Start().ok());
    // Same secret, same database: the old token still reads the old node.
    auto read =
        Exchange(engine::WebRequest::Get(again.Host() + "/users/" + uid + "/Coins.json?auth=" + token));
    EXPECT_EQ(read->text(), "3") << read->error();
}

TEST_F(EmbeddedCloudTest, AStartThatCannotGoOnNamesTheReasonAndLeavesNothingRunning) {
    const fs::path blocker = _dataDir / "not-a-folder";
    // The temporary stream is destroyed at the end of the statement, so the file is written and
    // closed before a cloud looks at it. The same holds for the rules file below, whose expression
    // breaks off after "===".
    std::ofstream(blocker) << "x";
    const fs::path badRules = _dataDir / "bad.rules.json";
    std::ofstream(badRules) << R"({"rules": {"users": {".read": "auth.uid ==="}}})";

    struct Case {
        const char* what;
        std::function<void(EmbeddedCloudOptions&)> change;
        std::vector<std::string> expected; // parts of the error
    };
    // Each case spoils one field of options that otherwise work, so the error must come from that
    // field. The lambdas hold the paths by reference and are used only while those are in scope.
    const std::vector<Case> cases = {
        {"a file where the data folder goes",
         [&](auto& o) { o.dataDir = blocker; },
         {"data folder", blocker.string(), "cannot be made"}},
        {"a data folder under a file",
         [&](auto& o) { o.dataDir = blocker / "cloud"; },
         {"data folder", (blocker / "cloud").string()}},
        {"no rules file",
         [&](auto& o) { o.rulesFile = _dataDir / "missing.rules.json"; },
         {"rules", "missing.rules.json", "missing"}},
        {"rules that do not parse", [&](auto& o) { o.rulesFile = badRules; }, {"bad.rules.json", "users"}},
    };
    for (const Case& c : cases) {
        EmbeddedCloudOptions options = Options(_dataDir / "cloud");
        c.change(options);
        EmbeddedCloud cloud(options);
        const engine::Status st = cloud.Start();
        ASSERT_FALSE(st.ok()) << c.what;
        for (const std::string& part : c.expected)
            EXPECT_NE(st.error().find(part), std::string::npos) << c.what << ": " << st.error();
        EXPECT_FALSE(cloud.isRunning()) << c.what;
        // Port 0 stands for "not listening", so a failed start must not leave a port number
        // behind.
        EXPECT_EQ(cloud.Port(), 0) << c.what;
    }
}

TEST_F(EmbeddedCloudTest, CopiesStartingAtOnceOverOneNewFolderShareTheirAccounts) {
    // Copies of the game started at once with one data folder: every cloud starts, and a token one
    // of them signed is good at the others (one token secret on disk, no temporary file left).
    constexpr int COPIES = 4;
    // A race between starts shows up only now and then, hence the repetition. Each round needs a
    // folder of its own, because the contest over creating the secret happens only where none
    // exists yet.
    for (int round = 0; round < 12; ++round) {
        const fs::path data = _dataDir / ("shared" + std::to_string(round));
        std::vector<std::unique_ptr<EmbeddedCloud>> clouds;
        for (int i = 0; i < COPIES; ++i)
            clouds.push_back(std::make_unique<EmbeddedCloud>(Options(data)));
        // Each thread writes only its own element and the vector is not resized meanwhile, so no
        // lock is needed. The index is captured by value because the loop variable changes while
        // the threads run.
        std::vector<engine::Status> started(COPIES, engine::Status::Ok());
        std::vector<std::thread> threads;
        for (int i = 0; i < COPIES; ++i)
            threads.emplace_back([&, i] { started[i] = clouds[i]->Start(); });
        // Joining comes before the first ASSERT_: a failed one returns from the test, and
        // destroying a thread that is still joinable ends the process.
        for (auto& t : threads)
            t.join();
        for (int i = 0; i < COPIES; ++i)
            ASSERT_TRUE(started[i].ok()) << "round " << round << ", copy " << i << ": " << started[i].error();
        // The account is made at copy 0 only. No node is written for it, so the check at the other
        // copies is the status alone: 200 means that the copy accepted a token it did not sign.
        const auto [token, uid] = SignUp(clouds[0]->Host());
        ASSERT_FALSE(token.empty());
        for (int i = 1; i < COPIES; ++i) {
            auto read = Exchange(
                engine::WebRequest::Get(clouds[i]->Host() + "/users/" + uid + ".json?auth=" + token));
            EXPECT_EQ(read->responseCode(), 200)
                << "round " << round << ", copy " << i << ": " << read->text();
        }
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos)
                << "a temporary secret file was left: " << entry.path();
    }
}

TEST_F(EmbeddedCloudTest, TheDefaultsAreThePlayersDataFolderAndTheShippedFiles) {
    const EmbeddedCloudOptions o = EmbeddedCloud::DefaultOptions();
    EXPECT_EQ(o.dataDir, engine::Paths::DataDir() / "cloud");
    // Ties the default folder to the fixture's own directory, so a cloud started with default
    // options during a test stays out of the player's real data.
    EXPECT_EQ(o.dataDir.parent_path(), _dataDir.path());
    EXPECT_EQ(o.rulesFile, engine::Paths::Asset("cloud/database.rules.json"));
    EXPECT_TRUE(fs::is_regular_file(o.rulesFile));
    EXPECT_TRUE(fs::is_regular_file(o.remoteConfigFile));
    EXPECT_FALSE(o.minimalPasswordHashing);
}

} // namespace
