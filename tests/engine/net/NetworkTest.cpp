/*
 * Checks how Network decides whether the cloud host can be reached. The fixture writes a settings
 * file naming a local server and starts the engine with the net module, whose checks run in the
 * background, so tests poll with WaitFor. The offline switch and the forced answer are laid over
 * the result of those checks.
 */
#include "engine/net/Network.h"

#include "engine/core/CommandLine.h"
#include "engine/net/NetModule.h"
#include "tests/engine/net/LocalServer.h"
#include "tests/support/EngineTest.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace engine;
using net_test::LocalServer;
using net_test::WaitFor;

namespace {

/// The net module started with the settings pointing at a local server as the cloud host.
class NetworkTest : public testing_support::EngineTest {
protected:
    // The settings file and the module must be in place before the engine starts.
    void SetUp() override {
        std::ofstream(_settings) << R"({"cloud": {"host": ")" << _server->Url("")
                                 << R"("}, "net": {"reachabilityIntervalSeconds": 0.1}})";
        Application::AddModule(std::make_unique<NetModule>());
        EngineTest::SetUp();
    }
    void TearDown() override {
        // The engine goes down before its modules are dropped. The offline flag and the forced
        // answer are static state, so they are reset for later tests.
        EngineTest::TearDown();
        Application::ClearModules();
        Network::SetOffline(false);
        Network::ForceReachability(std::nullopt);
    }
    AppOptions Options() const override {
        AppOptions o = EngineTest::Options();
        o.settingsFile = _settings.string();
        return o;
    }

    // Held by pointer so that a test can shut the server down early. It has no routes and answers
    // 404, which still counts as reachable.
    std::unique_ptr<LocalServer> _server =
        std::make_unique<LocalServer>([](httplib::Server&, std::atomic<bool>&) {});
    std::filesystem::path _settings = _dataDir / "settings.json";
};

TEST_F(NetworkTest, ReachabilityFollowsTheConfiguredCloudHost) {
    EXPECT_EQ(Network::checkedHost(), _server->Url(""));
    EXPECT_TRUE(WaitFor([] { return Network::IsReachable(); }));
    _server.reset();
    Network::CheckNow();
    EXPECT_TRUE(WaitFor([] { return !Network::IsReachable(); }));
}

TEST_F(NetworkTest, OfflineAndForcedAnswersOverrideTheCheck) {
    ASSERT_TRUE(WaitFor([] { return Network::IsReachable(); }));
    RegisterNetOptions();
    auto parsed = CommandLine::Parse({"--offline"});
    // Runs before the assertion, so the extra options are removed even if parsing failed.
    CommandLine::ClearExtraOptions();
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_TRUE(Network::isOffline());
    EXPECT_FALSE(Network::IsReachable());
    // A forced answer wins over the offline flag. The flag is cleared before false is forced, so
    // that the second answer cannot come from it.
    Network::ForceReachability(true);
    EXPECT_TRUE(Network::IsReachable());
    Network::SetOffline(false);
    Network::ForceReachability(false);
    EXPECT_FALSE(Network::IsReachable());
    Network::ForceReachability(std::nullopt);
    EXPECT_TRUE(Network::IsReachable());
}

TEST_F(NetworkTest, NoHostOrAnUntrustedOneIsUnreachable) {
    LogCapture log;
    Network::StartChecking("");
    EXPECT_FALSE(Network::IsReachable());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "cloud.host"));

    LocalServer https([](httplib::Server&, std::atomic<bool>&) {}, net_test::SelfSignedHttpsServer());
    Network::StartChecking(https.Url("", "https"), 0.1, 1.0);
    // IsReachable is already false from the empty host, so waiting for that would prove nothing;
    // the wait is for checks to be counted.
    ASSERT_TRUE(WaitFor([] { return Network::checkCount() >= 2; }));
    EXPECT_FALSE(Network::IsReachable()); // its certificate is not trusted
}

} // namespace
