/*
 * Runs a real server inside the test process and talks to it over HTTP, so tests exercise the same
 * path as a client. SetUp makes a folder, sets the clock and starts the server; the helpers build
 * URLs and JSON bodies, and From turns each reply into an Answer. A test that needs other settings
 * changes Options and calls Restart, which keeps the folder, the clock and the options. Time moves
 * for the server only when a test advances it.
 */
#pragma once

#include "server/PawboltServer.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace server_test {

/// A real pawbolt-server on 127.0.0.1 (free port) over a temporary data folder, with the project's
/// rules and template files, a clock the test moves, and the cheapest password hashing.
class ServerFixture : public ::testing::Test {
protected:
    struct Player {
        std::string uid, idToken, refreshToken;
    };
    struct Answer {
        // Stays 0 when no reply came at all, which no real HTTP status equals.
        int status = 0;
        nlohmann::json body; ///< null when the body was empty or not JSON
        std::string text;
        httplib::Headers headers;
    };

    void SetUp() override {
        // Two random numbers in the name keep test processes that run at the same time out of each
        // other's folders.
        std::random_device random;
        _dir = std::filesystem::temp_directory_path() /
               ("pawbolt-server-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(_dir);
        // Milliseconds since the epoch, taken from the wall clock once; from here on
        // AdvanceSeconds alone moves it.
        _now = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
        Start();
    }

    void TearDown() override {
        // The server goes before its folder, so nothing is deleted from under it. The error_code
        // form of remove_all does not throw, so a failed clean-up does not fail the test.
        _server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    /// The options every test server starts with; tests change them before Restart.
    server::ServerOptions& Options() {
        // The defaults are filled in on the first call only. Later calls return the same object,
        // so a test's changes survive until the next Start reads them.
        if (!_optionsMade) {
            _options.dataDir = _dir / "data";
            _options.rulesFile =
                std::filesystem::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/database.rules.json";
            _options.remoteConfigFile =
                std::filesystem::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/remote-config.json";
            _options.passwordLimits = server::PasswordHasher::Minimal();
            _options.signUpsPerMinute = 0;
            _options.threads = 4;
            // The clock reads _now at each call, so an advance reaches a running server without a
            // restart.
            _options.clock = [this] { return _now.load(); };
            _options.log = [](const std::string&) {};
            _optionsMade = true;
        }
        return _options;
    }

    // The client is made after the start has succeeded, since the port is not known earlier.
    // ASSERT_TRUE leaves this method on failure, so the error text is shown and no client is made.
    void Start() {
        _server = std::make_unique<server::PawboltServer>(Options());
        std::string error;
        ASSERT_TRUE(_server->Start(error)) << error;
        _client = std::make_unique<httplib::Client>("127.0.0.1", _server->Port());
        _client->set_read_timeout(10, 0);
    }

    // The old server is fully destroyed before Start builds the next, so two servers never hold
    // the same data folder. The new one may get another port, which is why the client is rebuilt
    // too.
    void Restart() {
        _client.reset();
        _server.reset();
        Start();
    }

    // Seconds in, milliseconds stored: 60 adds 60000.
    void AdvanceSeconds(int64_t seconds) { _now += seconds * 1000; }

    static Answer From(const httplib::Result& result) {
        Answer answer;
        if (!result)
            return answer;
        answer.status = result->status;
        answer.text = result->body;
        answer.headers = result->headers;
        // The false turns off exceptions, so a body that is not JSON gives a discarded value,
        // replaced below by null. The raw text stays in text for failure messages.
        answer.body = nlohmann::json::parse(result->body, nullptr, false);
        if (answer.body.is_discarded())
            answer.body = nullptr;
        return answer;
    }

    Answer PostJson(const std::string& path, const nlohmann::json& body,
                    const httplib::Headers& headers = {}) {
        return From(_client->Post(path.c_str(), headers, body.dump(), "application/json"));
    }

    /// The accounts calls at the emulator's layout.
    Answer Accounts(const std::string& call, const nlohmann::json& body) {
        return PostJson("/identitytoolkit.googleapis.com/v1/accounts:" + call + "?key=test-key", body);
    }

    Player SignUpAnonymous() {
        const auto answer = Accounts("signUp", {{"returnSecureToken", true}});
        // EXPECT rather than ASSERT, because gtest's fatal checks can be used only in functions
        // that return void.
        EXPECT_EQ(answer.status, 200) << answer.text;
        return {answer.body.value("localId", ""), answer.body.value("idToken", ""),
                answer.body.value("refreshToken", "")};
    }

    // Path leaderboard with token t and query count=true gives
    // /leaderboard.json?auth=t&count=true. An empty token leaves auth out, which makes the request
    // a signed-out one, and with no query either the question mark goes too. Nothing is encoded
    // here, so callers pass text that is ready for a URL.
    static std::string WithAuth(const std::string& path, const std::string& token,
                                const std::string& query = "") {
        std::string url = "/" + path + ".json";
        std::string params = query;
        if (!token.empty())
            params = "auth=" + token + (params.empty() ? "" : "&" + params);
        return params.empty() ? url : url + "?" + params;
    }

    Answer Get(const std::string& path, const std::string& token, const std::string& query = "") {
        return From(_client->Get(WithAuth(path, token, query).c_str()));
    }
    Answer Put(const std::string& path, const std::string& token, const nlohmann::json& value) {
        return From(_client->Put(WithAuth(path, token).c_str(), value.dump(), "application/json"));
    }
    Answer Patch(const std::string& path, const std::string& token, const nlohmann::json& value) {
        return From(_client->Patch(WithAuth(path, token).c_str(), value.dump(), "application/json"));
    }
    Answer Post(const std::string& path, const std::string& token, const nlohmann::json& value) {
        return From(_client->Post(WithAuth(path, token).c_str(), value.dump(), "application/json"));
    }
    Answer Delete(const std::string& path, const std::string& token) {
        return From(_client->Delete(WithAuth(path, token).c_str()));
    }

    /// A leaderboard entry as the game writes it.
    static nlohmann::json Entry(const std::string& uid, const std::string& name, int64_t score,
                                int skin = 0) {
        return {{"UserId", uid}, {"UserName", name}, {"HighScore", score}, {"CharacterSkin", skin}};
    }

    std::filesystem::path _dir;
    // Atomic because the test thread changes it while the server's threads may be reading it
    // through the clock.
    std::atomic<int64_t> _now{0};
    server::ServerOptions _options;
    bool _optionsMade = false;
    std::unique_ptr<server::PawboltServer> _server;
    std::unique_ptr<httplib::Client> _client;
};

} // namespace server_test
