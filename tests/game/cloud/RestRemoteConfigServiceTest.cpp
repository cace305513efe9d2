/*
 * Runs the REST client against a live PawboltServer on this machine that serves a template file
 * written by the fixture. SetUp leaves the server's address in _base, each test builds a
 * RestRemoteConfigService and a FirebaseRemoteConfig provider from it, and Fetch turns the two
 * callbacks of GetRemotes into a plain return value by running engine frames until one has fired.
 * One test follows values into GameData and through a second fetch, the other asks at a path that
 * gives an HTTP 404.
 */
#include "game/remote_config/RestRemoteConfigService.h"

#include "engine/core/Application.h"
#include "engine/net/NetModule.h"
#include "engine/net/Network.h"
#include "game/remote_config/FirebaseRemoteConfig.h"
#include "game/remote_config/GameData.h"
#include "server/PawboltServer.h"
#include "tests/support/EngineTest.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace Services::RemoteConfigs;

/// The REST Remote Config client against a real pawbolt-server with a template of the test's own.
class RestRemoteConfigServiceTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        // This comes first because WriteTemplate also sets _template, which the server options
        // copy below.
        WriteTemplate(R"({"parameters": {
            "maxLeaderbordItems": {"defaultValue": {"value": "30"}, "valueType": "NUMBER"},
            "pickUpsValue": {"defaultValue": {"value": "{\"COIN\": 2}"}, "valueType": "JSON"}},
            "version": {"versionNumber": "4"}})");
        server::ServerOptions options;
        options.dataDir = _dataDir / "server";
        options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
        options.remoteConfigFile = _template;
        options.passwordLimits = server::PasswordHasher::Minimal();
        options.log = [](const std::string&) {};
        _server = std::make_unique<server::PawboltServer>(options);
        std::string error;
        ASSERT_TRUE(_server->Start(error)) << error;
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        EngineTest::SetUp();
        engine::Network::ForceReachability(true);
        // The port is read only after Start, since the options above do not fix one.
        _base =
            "http://127.0.0.1:" + std::to_string(_server->Port()) + "/firebaseremoteconfig.googleapis.com";
    }
    // The server goes last, after the engine and its modules are down, so the client side never
    // outlives the end it talks to.
    void TearDown() override {
        engine::Network::ForceReachability(std::nullopt);
        EngineTest::TearDown();
        engine::Application::ClearModules();
        _server.reset();
    }
    void WriteTemplate(const std::string& text) {
        _template = _dataDir / "remote-config.json";
        std::ofstream(_template) << text;
    }
    // Returns the record on success, and nullopt after an error or when ten seconds pass without
    // an answer. The error text is stored only if the caller gave a place for it.
    std::optional<GameData> Fetch(FirebaseRemoteConfig<GameData>& provider, std::string* error = nullptr) {
        std::optional<GameData> got;
        bool done = false;
        provider.GetRemotes(
            GameData{},
            [&](const GameData& d) {
                got = d;
                done = true;
            },
            [&](const std::string& e) {
                if (error)
                    *error = e;
                done = true;
            });
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The limit is real time because the server answers at its own pace, while the frames have
        // to keep running for the answer to be handed over.
        while (!done && std::chrono::steady_clock::now() < end) {
            engine::Application::RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        EXPECT_TRUE(done);
        return got;
    }

    std::unique_ptr<server::PawboltServer> _server;
    std::filesystem::path _template;
    std::string _base;
};

TEST_F(RestRemoteConfigServiceTest, TheTemplateReachesTheBalanceRecordAndAnUnchangedOneKeepsIt) {
    auto service = std::make_shared<RestRemoteConfigService>(
        RestRemoteConfigService::SettingsFrom(_base, "pawbolt-local", "test-key"));
    FirebaseRemoteConfig<GameData> provider(service);
    const auto first = Fetch(provider);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->maxLeaderbordItems, 30);
    EXPECT_EQ(first->pickUpsValue.COIN, 2);
    EXPECT_EQ(first->sessionsToSkipIntro, 3); // not in the template: the default

    const auto second = Fetch(provider); // NO_CHANGE: the values stay
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->maxLeaderbordItems, 30);
    EXPECT_EQ(second->pickUpsValue.COIN, 2);
}

TEST_F(RestRemoteConfigServiceTest, AWrongAddressIsAFetchErrorAndTheDefaultsStay) {
    auto service = std::make_shared<RestRemoteConfigService>(
        RestRemoteConfigService::SettingsFrom(_base + "/nothing-here", "pawbolt-local", "test-key"));
    FirebaseRemoteConfig<GameData> provider(service);
    std::string error;
    EXPECT_FALSE(Fetch(provider, &error).has_value());
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means the
    // text has this prefix; whatever follows it is left open.
    EXPECT_EQ(error.rfind("Fetch error! HTTP 404", 0), 0u) << error;
}

} // namespace
