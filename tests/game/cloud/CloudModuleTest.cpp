/*
 * Checks how the game picks its cloud: an embedded server by default, another host when one is
 * named, or none when offline or when the embedded one cannot start. The fixture tests run the
 * cloud and net modules in-process and look at mode, host, settings and reachability. The later
 * tests start the built game as a child process and judge it by its exit code, output and JSON
 * report. Static state such as the requested host and the offline flag has to be set before the
 * modules start and is reset after each fixture test.
 */
#include "game/cloud/CloudModule.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Json.h"
#include "engine/io/Settings.h"
#include "engine/net/NetModule.h"
#include "engine/net/Network.h"
#include "server/PawboltServer.h"
#include "tests/support/EngineTest.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ZorvGames::PlayerSystem::Firebase;
namespace fs = std::filesystem;

/// Whether something accepts TCP connections on 127.0.0.1:port.
bool Listening(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A full connection to the loopback address is tried, so this answers for the port itself and
    // not for what the module says about it.
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

int PortOf(const std::string& host) { return std::stoi(host.substr(host.rfind(':') + 1)); }

/// A standalone pawbolt-server in the test's own folder, standing for one the player runs.
std::unique_ptr<server::PawboltServer> StandaloneServer(const fs::path& dataDir) {
    // No port is set here; callers ask Port() after the start and build the URL from it.
    server::ServerOptions options;
    options.dataDir = dataDir;
    options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
    options.remoteConfigFile = testing_support::SourceDir() / "assets/cloud/remote-config.json";
    options.log = [](const std::string&) {};
    auto s = std::make_unique<server::PawboltServer>(options);
    std::string error;
    // An EXPECT, because ASSERT macros cannot be used in a function that returns a value. A failed
    // start is reported, and the server is still returned.
    EXPECT_TRUE(s->Start(error)) << error;
    return s;
}

/// The cloud module and the net module in the game's order, in-process.
class CloudModuleTest : public testing_support::EngineTest {
protected:
    void SetUp() override {} // each test says how it starts, then calls Start
    // Both modules must be added before EngineTest::SetUp brings the engine up, the cloud first so
    // that its host is known when the net module starts.
    void Start(std::optional<EmbeddedCloudOptions> embedded = std::nullopt) {
        if (!embedded) {
            embedded = EmbeddedCloudOptions{};
            embedded->dataDir = _dataDir / "cloud";
            embedded->rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
            embedded->remoteConfigFile = testing_support::SourceDir() / "assets/cloud/remote-config.json";
        }
        auto module = std::make_unique<CloudModule>(*embedded);
        // Taken before the move, after which the application owns the module; the pointer must not
        // be used once the modules are cleared.
        _cloud = module.get();
        engine::Application::AddModule(std::move(module));
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        EngineTest::SetUp();
        _started = true;
    }
    // The base class is torn down only if Start got as far as setting it up. The modules, the
    // requested host and the offline flag are static and are reset in any case, or they would leak
    // into the next test.
    void TearDown() override {
        if (_started)
            EngineTest::TearDown();
        engine::Application::ClearModules();
        CloudModule::requestedHost.clear();
        engine::Network::SetOffline(false);
    }

    CloudModule* _cloud = nullptr;
    bool _started = false;
};

TEST_F(CloudModuleTest, TheDefaultStartsTheEmbeddedCloudAndTheFirstFrameIsOnline) {
    Start();
    ASSERT_EQ(_cloud->mode(), CloudModule::Mode::Embedded) << _cloud->error();
    // A copy, because the port is still needed after Shutdown to show that nobody listens there
    // any more.
    const std::string host = _cloud->host();
    EXPECT_EQ(engine::Settings::GetString("cloud.host"), host) << "later clients read the bound address";
    EXPECT_EQ(engine::Network::checkedHost(), host) << "the reachability check watches it";
    EXPECT_TRUE(Listening(PortOf(host)));

    bool told = false;
    // The listener lives on this stack frame, so it has to be removed again before the test ends.
    struct Listener {
        bool* told;
        void On(bool reachable) { *told = reachable; }
    } listener{&told};
    engine::Network::ReachabilityChanged().Add(&listener, &Listener::On);
    engine::Application::RunFrame();
    engine::Network::ReachabilityChanged().Remove(&listener, &Listener::On);
    EXPECT_TRUE(told) << "the first frame already tells the listeners (the ads) that the cloud is up";
    EXPECT_TRUE(engine::Network::IsReachable());

    engine::Application::Shutdown();
    EXPECT_FALSE(Listening(PortOf(host))) << "shutdown stops the embedded cloud";
    EXPECT_TRUE(fs::is_regular_file(_dataDir / "cloud" / "pawbolt.db"));
}

TEST_F(CloudModuleTest, CloudNamesAnotherHostAndNothingIsStarted) {
    // Declared before the server, so it is destroyed after it and the folder outlasts the process
    // that writes there.
    testing_support::TempDir serverData;
    auto standalone = StandaloneServer(serverData.path());
    const std::string url = "http://127.0.0.1:" + std::to_string(standalone->Port());
    // Must come before Start, as the module chooses its mode while starting.
    CloudModule::requestedHost = url;
    Start();
    EXPECT_EQ(_cloud->mode(), CloudModule::Mode::Remote);
    EXPECT_EQ(_cloud->host(), url);
    EXPECT_EQ(_cloud->embedded(), nullptr);
    EXPECT_FALSE(fs::exists(_dataDir / "cloud")) << "no embedded cloud";
    EXPECT_EQ(engine::Network::checkedHost(), url);
    // With a remote host the first frame need not know the answer yet. Frames are run until the
    // check succeeds, for at most ten seconds, so a dead host fails the test instead of hanging
    // it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!engine::Network::IsReachable() && std::chrono::steady_clock::now() < end) {
        engine::Application::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(engine::Network::IsReachable());
}

TEST_F(CloudModuleTest, OfflineStartsAndChecksNothing) {
    engine::Network::SetOffline(true);
    Start();
    EXPECT_EQ(_cloud->mode(), CloudModule::Mode::Offline);
    EXPECT_EQ(_cloud->embedded(), nullptr);
    EXPECT_FALSE(fs::exists(_dataDir / "cloud"));
    // With no host to watch, reachability stays false however many frames run.
    EXPECT_EQ(engine::Network::checkedHost(), "");
    engine::Application::RunFrame();
    EXPECT_FALSE(engine::Network::IsReachable());
}

TEST_F(CloudModuleTest, ACloudThatCannotStartIsOneErrorAndTheGamePlaysOffline) {
    // A plain file where the folder should go makes creating it fail, whatever rights the test
    // runs with. The temporary stream is closed at the end of this statement, so the file exists
    // before Start.
    std::ofstream(_dataDir / "cloud") << "a file where the cloud's folder goes";
    // Created before Start, since the messages of interest are logged during it.
    engine::LogCapture log;
    Start();
    EXPECT_EQ(_cloud->mode(), CloudModule::Mode::Offline);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(
        log.Contains(engine::LogLevel::Error, "[Cloud] the embedded cloud could not start: its data folder " +
                                                  (_dataDir / "cloud").string()));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "playing offline"));
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << "no second message about a missing host";
    EXPECT_NE(_cloud->error().find("cannot be made"), std::string::npos) << _cloud->error();
    EXPECT_TRUE(engine::Network::isOffline());
    engine::Application::RunFrames(3);
    EXPECT_FALSE(engine::Network::IsReachable());
    engine::Application::Shutdown();
    // Here the module switched the engine offline by itself, so it must undo that on shutdown.
    EXPECT_FALSE(engine::Network::isOffline()) << "the module gives back the offline flag it took";
}

TEST(CloudModule, TheCloudOptionTakesHttpAddressesOrEmbedded) {
    // No value means the option is accepted; otherwise the result is the reason for refusing it.
    for (const char* good :
         {"embedded", "http://127.0.0.1:9099", "https://cloud.example", "http://host/base/"})
        EXPECT_EQ(CloudModule::CheckHostOption(good), std::nullopt) << good;
    // These fail for different reasons: no scheme, a scheme other than http or https, no host, a
    // port without a host, a space, and a capital letter in the keyword.
    for (const char* bad :
         {"", "127.0.0.1:9099", "ftp://host", "http://", "http://:80", "http://a b", "Embedded"}) {
        const auto why = CloudModule::CheckHostOption(bad);
        ASSERT_TRUE(why.has_value()) << bad;
        EXPECT_NE(why->find(std::string("'") + bad + "'"), std::string::npos) << *why;
    }
}

// The built game, as a player starts it.

struct GameRun {
    // Stays -1 when the game did not exit normally, for example when a signal ended it.
    int exitCode = -1;
    std::string output;
    engine::Json report;
};

// A file that cannot be opened gives an empty string, which then fails to parse as a report.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the game and waits for it to end. Report and output are written into dir and replaced by a
// later run in the same folder, while its data folder carries over, so tests that need a fresh
// start use a new folder.
GameRun RunGame(const fs::path& dir, const std::string& args) {
    const fs::path report = dir / "report.json", output = dir / "output.txt";
    const std::string cmd = (testing_support::BinaryDir() / "game" / "pawbolt").string() +
                            " --headless --data-dir " + (dir / "data").string() + " --report " +
                            report.string() + " " + args + " >" + output.string() + " 2>&1";
    const int status = std::system(cmd.c_str());
    GameRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = ReadAll(output);
    auto parsed = engine::ParseJson(ReadAll(report));
    // Without a valid report the field keeps its default JSON value, and the checks on its
    // contents fail in the test.
    if (parsed.ok())
        run.report = parsed.value();
    return run;
}

TEST(CloudModuleInTheGame, AFreshStartIsOnlineThroughTheEmbeddedCloud) {
    testing_support::TempDir dir;
    const GameRun run = RunGame(dir.path(), "--scene Empty --frames 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const engine::Json& cloud = run.report["cloud"];
    EXPECT_EQ(cloud["mode"], "embedded") << run.output;
    EXPECT_TRUE(cloud["reachable"].get<bool>()) << run.output;
    // rfind with position 0 can match only at the very start, so this tests for a prefix and
    // leaves the port open.
    EXPECT_EQ(cloud["host"].get<std::string>().rfind("http://127.0.0.1:", 0), 0u) << cloud.dump();
    EXPECT_EQ(cloud["dataDir"], (dir / "data" / "cloud").string());
    EXPECT_TRUE(fs::is_regular_file(dir / "data" / "cloud" / "pawbolt.db"));
    EXPECT_EQ(run.report["errors"], 0) << run.output;
    EXPECT_EQ(run.report["warnings"], 0) << run.output;
}

TEST(CloudModuleInTheGame, TheAdsInitialiseAndShowOnAFreshStartAndNotOffline) {
    // The ads debug screen shows a rewarded video once one is ready; ready needs the ads manager
    // initialised, which needs the cloud host reachable.
    const std::string args =
        "--scene AdsDemo --ads-demo-show rewarded --ads-auto-close --no-render --fixed-dt 0.1 --frames 300";
    // Separate folders, so the offline run cannot find anything the online run stored.
    testing_support::TempDir online, offline;
    const GameRun shown = RunGame(online.path(), args);
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_EQ(shown.report["errors"], 0) << shown.output;
    EXPECT_NE(shown.report["firstWarnings"].dump().find("[DEMO] Showed RewardedVideo ? True"),
              std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("OnInternerConnection : True"), std::string::npos) << shown.output;

    const GameRun none = RunGame(offline.path(), args + " --offline");
    ASSERT_EQ(none.exitCode, 0) << none.output;
    EXPECT_EQ(none.report["cloud"]["mode"], "offline");
    // The same arguments apart from --offline, so the missing line is due to the cloud and not to
    // the scene.
    EXPECT_EQ(none.report["firstWarnings"].dump().find("[DEMO] Showed"), std::string::npos) << none.output;
    EXPECT_FALSE(fs::exists(offline / "data" / "cloud")) << "--offline starts no cloud";
}

TEST(CloudModuleInTheGame, TheCloudOptionAndAUrlSettingPointAtAnotherHost) {
    testing_support::TempDir serverData, dir;
    auto standalone = StandaloneServer(serverData.path());
    const std::string url = "http://127.0.0.1:" + std::to_string(standalone->Port());

    GameRun run = RunGame(dir.path(), "--scene Empty --frames 1 --cloud " + url);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.report["cloud"]["mode"], "remote");
    EXPECT_EQ(run.report["cloud"]["host"], url);
    EXPECT_NE(run.output.find("Network: the cloud host " + url), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(dir / "data" / "cloud")) << "no embedded cloud beside another host";

    // The same host again, now from the settings file and without --cloud, to show that either way
    // leads to remote mode.
    std::ofstream(dir / "settings.json") << R"({"cloud": {"host": ")" << url << R"("}})";
    run = RunGame(dir.path(), "--scene Empty --frames 1 --settings " + (dir / "settings.json").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.report["cloud"]["mode"], "remote");
    EXPECT_EQ(run.report["cloud"]["host"], url);
    EXPECT_FALSE(fs::exists(dir / "data" / "cloud"));

    // --cloud embedded wins over the setting.
    run = RunGame(dir.path(),
                  "--scene Empty --frames 1 --cloud embedded --settings " + (dir / "settings.json").string());
    EXPECT_EQ(run.report["cloud"]["mode"], "embedded") << run.output;

    // An address without a scheme is refused with exit code 2, and the message names both the
    // option and the expected form.
    run = RunGame(dir.path(), "--scene Empty --frames 1 --cloud 127.0.0.1:9099");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("--cloud"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("http://"), std::string::npos) << run.output;
}

TEST(CloudModuleInTheGame, AnUnwritableCloudFolderIsLoggedAndTheGamePlaysOffline) {
    testing_support::TempDir dir;
    // Only the parent folder is made; its "cloud" entry becomes a file, which blocks the embedded
    // cloud.
    fs::create_directories(dir / "data");
    std::ofstream(dir / "data" / "cloud") << "in the way";
    const GameRun run = RunGame(dir.path(), "--frames 30 --autoplay");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.report["frames"], 30);
    // Exactly one error, although all 30 frames were played: the failed start is reported once and
    // not again by later checks.
    EXPECT_EQ(run.report["errors"], 1) << run.output;
    const std::string firstError = run.report["firstErrors"][0].get<std::string>();
    EXPECT_NE(firstError.find("the embedded cloud could not start"), std::string::npos) << firstError;
    EXPECT_NE(firstError.find((dir / "data" / "cloud").string()), std::string::npos) << firstError;
    EXPECT_EQ(run.report["cloud"]["mode"], "offline");
    EXPECT_FALSE(run.report["cloud"]["reachable"].get<bool>());
}

} // namespace
