#include "game/cloud/FirebaseManager.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/net/NetModule.h"
#include "engine/net/Network.h"
#include "engine/net/WebRequest.h"
#include "game/app/GameInitManager.h"
#include "game/cloud/DesktopSocialProvider.h"
#include "game/player/ProgressManager.h"
#include "game/remote_config/RemoteConfigService.h"
#include "server/PawboltServer.h"
#include "server/core/Storage.h"
#include "tests/support/EngineTest.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <thread>

namespace {

using namespace ZorvGames::PlayerSystem::Firebase;
using CustomSocialProviders::DesktopSocialProvider;
using Player::ProgressManager;

/// Runs frames (at most `seconds` of wall time, the headless clock stepping as usual) until done.
bool FramesUntil(const std::function<bool()>& done, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine::Application::RunFrame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
}

bool Idle() { return engine::WebRequest::inFlightCount() == 0; }

/// The cloud login manager driven by the real start-up sequence, against a real pawbolt-server
/// started in-process on 127.0.0.1 in the test's folder.
class FirebaseManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        StartServer(0);
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        EngineTest::SetUp();
        ProgressManager::Reset();
        engine::Settings::Set("cloud.host", _base);
        engine::Settings::Set("cloud.apiKey", "test-key");
        engine::Network::ForceReachability(true);
    }
    void TearDown() override {
        EngineTest::TearDown();
        engine::Application::ClearModules();
        ProgressManager::Reset();
        Services::RemoteConfigs::RemoteConfigService::SetDefaultInstance(nullptr);
        DesktopSocialProvider::requestedId.clear();
        engine::Network::ForceReachability(std::nullopt);
        engine::Settings::Set("cloud.host", "");
        FirebaseManager::onCompleteAuthorization.Clear();
        FirebaseManager::onInternetConnection.Clear();
        Zorv::InnerCore::GameInitManager::onCompleteAuthorization.Clear();
        _server.reset();
    }

    void StartServer(int port) {
        server::ServerOptions options;
        options.port = port;
        options.dataDir = _dataDir / "server";
        options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
        options.remoteConfigFile = testing_support::SourceDir() / "assets/cloud/remote-config.json";
        options.passwordLimits = server::PasswordHasher::Minimal();
        options.signUpsPerMinute = 0;
        options.keepAliveSeconds = 1;
        options.logRequests = true;
        options.log = [this](const std::string& line) {
            std::lock_guard lock(_linesLock);
            _lines.push_back(line);
        };
        _server = std::make_unique<server::PawboltServer>(options);
        std::string error;
        ASSERT_TRUE(_server->Start(error)) << error;
        _base = "http://127.0.0.1:" + std::to_string(_server->Port());
    }
    /// Request lines the server logged that start with this text ("PUT /users/<id>.json").
    int Requests(const std::string& start) {
        // The server logs a request before it sends the answer: once the client has its answers,
        // their lines are all here.
        std::lock_guard lock(_linesLock);
        return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const std::string& l) {
            return l.rfind("[pawbolt-server] " + start + " ", 0) == 0;
        }));
    }
    /// Request lines that start with this text, whatever the path goes on with ("PUT /users/").
    int RequestsStartingWith(const std::string& start) {
        std::lock_guard lock(_linesLock);
        return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const std::string& l) {
            return l.rfind("[pawbolt-server] " + start, 0) == 0;
        }));
    }
    /// Writes of a whole player node ("PUT /users/<account>.json").
    int NodeWrites() {
        std::lock_guard lock(_linesLock);
        const std::string prefix = "[pawbolt-server] PUT /users/";
        return static_cast<int>(std::count_if(_lines.begin(), _lines.end(), [&](const std::string& l) {
            if (l.rfind(prefix, 0) != 0)
                return false;
            const std::string path = l.substr(prefix.size(), l.find(' ', prefix.size()) - prefix.size());
            return path.find('/') == std::string::npos && path.ends_with(".json");
        }));
    }

    /// One start-up sequence as the game runs it, as the player with this game-service id; the
    /// login statuses it went through, in order.
    std::vector<LoginStatus> StartUp(const std::string& playerId) {
        DesktopSocialProvider::requestedId = playerId;
        engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();
        std::vector<LoginStatus> seen;
        FramesUntil([&] {
            if (FirebaseManager::instance) {
                const LoginStatus s = FirebaseManager::instance->loginStatus();
                if (seen.empty() || seen.back() != s)
                    seen.push_back(s);
            }
            return FirebaseManager::instance &&
                   FirebaseManager::instance->loginStatus() == LoginStatus::Complete;
        });
        return seen;
    }
    /// Forgets this device: its manager, its progress and its preference store.
    void NewDevice() {
        FramesUntil(Idle);
        if (FirebaseManager::instance)
            engine::Object::DestroyImmediate(&FirebaseManager::instance->gameObject());
        if (auto* init = engine::GameObject::Find("GameInitManager"))
            engine::Object::DestroyImmediate(init);
        ProgressManager::Reset();
        engine::PlayerPrefs::DeleteAll();
    }
    /// The player's node as the signed-in client reads it.
    engine::Json Node(const std::string& path) {
        std::optional<engine::Json> node;
        FramesUntil(Idle);
        FirebaseManager::instance->DataBase().GetUserData(
            path, [&](const std::string& text) { node = engine::ParseJson(text).value(); },
            [&](const std::optional<std::string>& e) { node = engine::Json(e.value_or("error")); });
        EXPECT_TRUE(FramesUntil([&] { return node.has_value(); }));
        return node.value_or(engine::Json());
    }

    std::unique_ptr<server::PawboltServer> _server;
    std::string _base;
    std::mutex _linesLock;
    std::vector<std::string> _lines;
};

TEST_F(FirebaseManagerTest, AFirstLaunchMakesTheAccountAndItsNodeWithoutLoadingSaveData) {
    ProgressManager::AddCoins(12); // played before the first sign-in
    const std::vector<LoginStatus> seen = StartUp("FirstPlayer-1");
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), LoginStatus::Complete);
    EXPECT_EQ(std::find(seen.begin(), seen.end(), LoginStatus::LoadingSaveData), seen.end());
    EXPECT_TRUE(FirebaseManager::instance->isNewUser());

    const auto& record = ProgressManager::playerData();
    const FirebaseUser* user = FirebaseManager::instance->Auth().User();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(record.UserId, user->UserId);
    // The game service's id is made safe for an address: "-" became "1".
    EXPECT_EQ(user->Email, "firstplayer11@players.pawbolt.example");
    // SaveAll(false) after the new node marks the record dirty; the periodic save check may have
    // written it already in the frame that completed.
    const auto stored = ProgressManager::saver().Load();
    EXPECT_TRUE(ProgressManager::isDataDirty() || (stored && stored->UserId == record.UserId));

    const engine::Json node = Node(record.UserId);
    EXPECT_EQ(node["UserId"], record.UserId) << node.dump();
    EXPECT_EQ(node["Currencies"]["Coins"], 12);
    EXPECT_EQ(Requests("PUT /users/" + record.UserId + ".json"), 1);
    // The id never reaches the log.
    for (const auto& line : engine::Log::firstWarnings())
        EXPECT_EQ(line.find("FirstPlayer-1"), std::string::npos) << line;
}

TEST_F(FirebaseManagerTest, ASecondInstallWithTheSameIdMergesTheCloudCopyAndUploadsItOneFrameLater) {
    StartUp("Shared-Player");
    const std::string account = ProgressManager::playerData().UserId;
    ProgressManager::AddCoins(40);
    ProgressManager::SendNewHighScore(310);
    ASSERT_TRUE(FramesUntil([&] { return Node(account)["Currencies"]["Coins"] == 40; }));

    NewDevice();
    DesktopSocialProvider::requestedId = "Shared-Player";
    engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();
    std::vector<LoginStatus> seen;
    FramesUntil([&] {
        if (!FirebaseManager::instance)
            return false;
        const LoginStatus s = FirebaseManager::instance->loginStatus();
        if (seen.empty() || seen.back() != s)
            seen.push_back(s);
        return s == LoginStatus::Complete;
    });
    ASSERT_EQ(seen.back(), LoginStatus::Complete);
    EXPECT_NE(std::find(seen.begin(), seen.end(), LoginStatus::LoadingSaveData), seen.end());
    EXPECT_FALSE(FirebaseManager::instance->isNewUser());
    EXPECT_EQ(ProgressManager::playerData().UserId, account);
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 40);
    EXPECT_EQ(ProgressManager::playerData().HighScore, 310);

    // The merge's frame asks for no whole record yet; the next one does. (It may then wait behind
    // another write, a LastTime say, or for a fresh token, before its request goes out.)
    FirebaseDatabaseManager& database = FirebaseManager::instance->DataBase();
    const std::string path = "users/" + account;
    const int asked = database.writesAsked(path);
    engine::Application::RunFrame();
    EXPECT_EQ(asked, 0) << "nothing on the merge's frame";
    EXPECT_EQ(database.writesAsked(path), 1) << "the whole record on the next";
    ASSERT_TRUE(FramesUntil([&] { return Requests("PUT /" + path + ".json") == 2 && Idle(); }))
        << "the first install's new node, then this upload";
    engine::Application::RunFrames(10);
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(Requests("PUT /" + path + ".json"), 2);
}

TEST_F(FirebaseManagerTest, CoinsHighScoreSkinsAndTheLeaderboardEntryAreMirroredFieldByField) {
    StartUp("Mirror-1");
    const std::string id = ProgressManager::playerData().UserId;
    FramesUntil([] { return !FirebaseManager::instance->uploadRoutineRunning(); }, 2);
    ProgressManager::AddCoins(25);
    ProgressManager::SendNewHighScore(120);
    ProgressManager::CreateLeaderboardForPlayer(120);
    ProgressManager::playerData().OwnedSkins->push_back(ZorvGames::InnerPlayer::CharacterSkin::HeroCat);
    ProgressManager::SendNewSkin();
    ProgressManager::playerData().Settings.CurrentSkin = 2;
    ProgressManager::SaveSettings();
    ProgressManager::SetNewLeaderBordFieldValue("CharacterSkin", engine::Json(2));
    ASSERT_TRUE(FramesUntil(Idle));

    const engine::Json node = Node(id);
    EXPECT_EQ(node["Currencies"]["Coins"], 25) << node.dump();
    EXPECT_EQ(node["HighScore"], 120);
    EXPECT_EQ(node["OwnedSkins"], engine::Json::parse("[0,2]"));
    EXPECT_EQ(node["Settings"]["CurrentSkin"], 2);
    EXPECT_EQ(Requests("PUT /users/" + id + "/Currencies.json"), 1);
    EXPECT_EQ(Requests("PUT /users/" + id + "/OwnedSkins.json"), 1);
    // Local saves carry their time to the cloud: once the record is saved and every LastTime write
    // asked for has been answered, the cloud has the last save's time. (The changes above may be
    // saved in more than one save check, each with its own write.)
    const std::string lastTime = "users/" + id + "/LastTime";
    FirebaseDatabaseManager& database = FirebaseManager::instance->DataBase();
    ASSERT_TRUE(FramesUntil(
        [&] {
            return !ProgressManager::isDataDirty() && database.writesAsked(lastTime) > 0 &&
                   Requests("PUT /" + lastTime + ".json") == database.writesAsked(lastTime) && Idle();
        },
        5));
    EXPECT_EQ(Node(id)["LastTime"], ProgressManager::playerData().LastTime);

    std::optional<std::vector<LeaderBordData>> board;
    FirebaseManager::instance->DataBase().GetFirstNValuesFrom(
        20, 3.4028234663852886e38, false,
        [&](const auto& list) { board = list.value_or(std::vector<LeaderBordData>{}); }, {});
    ASSERT_TRUE(FramesUntil([&] { return board.has_value(); }));
    ASSERT_EQ(board->size(), 1u);
    EXPECT_EQ(board->front().UserId, id);
    EXPECT_EQ(board->front().HighScore, 120);
    EXPECT_EQ(board->front().CharacterSkin, 2);
}

TEST_F(FirebaseManagerTest, TenFullUploadRequestsInOneSecondSendOneNowAndAtMostOneMoreAfterThePause) {
    StartUp("Folder-1");
    const std::string id = ProgressManager::playerData().UserId;
    ASSERT_TRUE(FramesUntil([] { return !FirebaseManager::instance->uploadRoutineRunning(); }, 10));
    ASSERT_TRUE(FramesUntil(Idle));
    const std::string node = "PUT /users/" + id + ".json";
    const int before = Requests(node);
    const double start = engine::Time::realtimeSinceStartup();
    for (int i = 0; i < 10; ++i) {
        ProgressManager::AddCoins(1);
        ProgressManager::SaveAll(true);
        engine::Application::RunFrames(6); // 0.1 s apart
    }
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(Requests(node) - before, 1);
    // The pause runs out 5 s after the first upload: one more, with the last record.
    FramesUntil([&] { return engine::Time::realtimeSinceStartup() > start + 6; });
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(Requests(node) - before, 2);
    EXPECT_EQ(Node(id)["Currencies"]["Coins"], 10);
    FramesUntil([&] { return engine::Time::realtimeSinceStartup() > start + 12; });
    EXPECT_EQ(Requests(node) - before, 2);
    EXPECT_FALSE(FirebaseManager::instance->uploadRoutineRunning());
}

TEST_F(FirebaseManagerTest, RecordsWithoutAnIdAndEmptyPartsWriteNothing) {
    StartUp("Empty-Parts");
    ASSERT_TRUE(FramesUntil([] { return !FirebaseManager::instance->uploadRoutineRunning(); }, 10));
    ASSERT_TRUE(FramesUntil(Idle));
    FirebaseManager& manager = *FirebaseManager::instance;
    const std::string id = ProgressManager::playerData().UserId;
    manager.OnDataPartChanged({id, "Currencies", "", ""});
    manager.OnDataPartChanged({"", "Currencies", "", R"({"Coins":5})"});
    ZorvGames::InnerPlayer::PlayerData anonymous = ProgressManager::playerData();
    anonymous.UserId.clear();
    manager.OnDataChanged(anonymous);
    EXPECT_FALSE(manager.uploadRoutineRunning());
    engine::Application::RunFrames(30);
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(Requests("PUT /users/" + id + "/Currencies.json"), 0);
    EXPECT_EQ(Requests("PUT /users/Currencies.json"), 0);
    EXPECT_EQ(Requests("PUT /users.json"), 0);
    EXPECT_EQ(Requests("PUT /users/.json"), 0);
}

TEST_F(FirebaseManagerTest, AServerStoppedAndStartedAgainLeavesTheGameOnLocalDataAndMirroringResumes) {
    StartUp("Outage-1");
    const std::string id = ProgressManager::playerData().UserId;
    ASSERT_TRUE(FramesUntil([] { return !FirebaseManager::instance->uploadRoutineRunning(); }, 10));
    ASSERT_TRUE(FramesUntil(Idle));
    const int port = _server->Port();
    FirebaseManager& manager = *FirebaseManager::instance;
    std::vector<bool> told;
    FirebaseManager::onInternetConnection.Add([&](bool up) { told.push_back(up); });

    _server->Stop();
    ProgressManager::AddCoins(7); // its write fails: logged, the coins stay
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_GT(engine::Log::errorCount(), 0u);
    engine::Network::ForceReachability(false); // the reachability check notices
    EXPECT_FALSE(manager.IsInternetConnected());
    EXPECT_TRUE(manager.waiterRunning());
    EXPECT_FALSE(manager.IsInternetConnected()); // a second loss: still one waiter
    engine::Application::RunFrames(120);
    ProgressManager::AddCoins(3);
    engine::Application::RunFrames(60);
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 10);
    EXPECT_EQ(manager.loginStatus(), LoginStatus::Complete);

    StartServer(port);
    engine::Network::ForceReachability(true);
    // The waiter notices at its next look, reloads the cloud copy (the local one is newer and
    // stays) and uploads the whole record.
    ASSERT_TRUE(FramesUntil([&] { return !manager.waiterRunning(); }, 10));
    // (the first one made the node)
    ASSERT_TRUE(FramesUntil([&] { return Requests("PUT /users/" + id + ".json") == 2; }, 10));
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(told, (std::vector<bool>{false, true}));
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 10);
    EXPECT_EQ(Node(id)["Currencies"]["Coins"], 10);
    ProgressManager::AddCoins(1);
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(Node(id)["Currencies"]["Coins"], 11);
}

TEST_F(FirebaseManagerTest, AWriteTheCloudMissedKeepsItsTimeBackAndTheNextAnswerBringsItUpToDate) {
    StartUp("Blip-1");
    const std::string id = ProgressManager::playerData().UserId;
    const std::string lastTime = "PUT /users/" + id + "/LastTime.json";
    // The new account's first local save, and its time in the cloud.
    ASSERT_TRUE(FramesUntil([&] { return Requests(lastTime) == 1; }, 10));
    ASSERT_TRUE(FramesUntil(Idle));
    const int port = _server->Port();
    FirebaseManager& manager = *FirebaseManager::instance;

    _server->Stop(); // a moment's failure the reachability check never sees
    ProgressManager::AddCoins(7);
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_TRUE(manager.cloudBehind());
    StartServer(port);
    engine::Application::RunFrames(40); // local saves: their time must not reach the cloud now
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(Requests(lastTime), 1);

    ProgressManager::UpdateSessions(); // the next write that gets through
    ASSERT_TRUE(FramesUntil([&] { return !manager.cloudBehind(); }, 10));
    ASSERT_TRUE(FramesUntil(Idle));
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 7);
    const engine::Json node = Node(id);
    EXPECT_EQ(node["Currencies"]["Coins"], 7) << node.dump();
    EXPECT_EQ(node["Sessions"], ProgressManager::playerData().Sessions);
}

TEST_F(FirebaseManagerTest, WithoutAConnectionTheSignInWaitsAndRunsWhenItComesBack) {
    engine::Network::ForceReachability(false);
    DesktopSocialProvider::requestedId = "Late-1";
    engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();
    ASSERT_TRUE(
        FramesUntil([] { return FirebaseManager::instance && FirebaseManager::instance->waiterRunning(); }));
    engine::Application::RunFrames(60);
    EXPECT_EQ(FirebaseManager::instance->loginStatus(), LoginStatus::Loading);
    engine::Network::ForceReachability(true);
    ASSERT_TRUE(
        FramesUntil([] { return FirebaseManager::instance->loginStatus() == LoginStatus::Complete; }));
    EXPECT_FALSE(ProgressManager::playerData().UserId.empty());
}

/// A phone's game service whose own sign-in has not answered yet.
class UnansweredGameService final : public CustomSocialProviders::ISocialProvider {
public:
    bool IsReady() override { return false; }
    std::optional<std::string> RetrieveSocialUserId() override { return std::nullopt; }
    std::optional<std::string> RetrieveSocialUserName() override { return std::nullopt; }
};

/// Where the start-up waits when the cloud login manager is destroyed on its own.
struct ManagerGoneCase {
    const char* name;
    bool serviceAnswers; ///< false: the start-up still waits for the game service
};

void PrintTo(const ManagerGoneCase& c, std::ostream* os) { *os << c.name; }

class FirebaseManagerGoneTest : public FirebaseManagerTest,
                                public ::testing::WithParamInterface<ManagerGoneCase> {};

TEST_P(FirebaseManagerGoneTest, AManagerDestroyedDuringTheStartUpEndsItsSignInAndIsNeverCalledAgain) {
    engine::LogCapture log;
    FirebaseManager* manager = FirebaseManager::EnsureForCloud();
    ASSERT_NE(manager, nullptr);
    if (GetParam().serviceAnswers)
        DesktopSocialProvider::requestedId = "Gone-1";
    else
        manager->SetSocialProvider(std::make_unique<UnansweredGameService>());
    auto* init =
        engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();
    bool completed = false;
    Zorv::InnerCore::GameInitManager::onCompleteAuthorization.Add([&] { completed = true; });
    engine::Application::RunFrames(3);
    ASSERT_EQ(manager->loginStatus(), LoginStatus::Loading);
    EXPECT_EQ(manager->signInInFlight(), GetParam().serviceAnswers);

    engine::Object::DestroyImmediate(&manager->gameObject());
    ASSERT_FALSE(FirebaseManager::instance);
    ASSERT_TRUE(FramesUntil([&] { return init->sequenceFinished(); }, 10));
    EXPECT_TRUE(completed) << "the start-up finishes on the local progress";
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "the cloud login manager is gone"));
    // Progress changes after that reach no manager, and nothing goes to the cloud.
    ProgressManager::AddCoins(3);
    ProgressManager::SaveAll(true);
    engine::Application::RunFrames(60);
    FramesUntil(Idle);
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 3);
    EXPECT_EQ(RequestsStartingWith("PUT /users/"), 0);
}

INSTANTIATE_TEST_SUITE_P(Waits, FirebaseManagerGoneTest,
                         ::testing::Values(ManagerGoneCase{"WaitingForTheGameService", false},
                                           ManagerGoneCase{"WaitingForTheSignIn", true}),
                         [](const ::testing::TestParamInfo<ManagerGoneCase>& info) {
                             return std::string(info.param.name);
                         });

/// What the bad server in front of the real one does.
enum class Misbehaviour {
    AccountsAnswerHtml,        ///< every account call: 200 with a web page
    AccountsAnswerWrongShapes, ///< every account call: 200 with an object that is no account
    AccountsAnswerTooLate,     ///< every account call: the answer comes after the client's timeout
    DatabaseAnswersGarbage,    ///< accounts passed on to the real server; the database: 200 "{oops"
    DatabaseFails,             ///< accounts passed on; the database: 500 with an error body
    LinkFails,                 ///< everything passed on but the link (a sign-up with a token): 503
};

const char* NameOf(Misbehaviour what) {
    switch (what) {
    case Misbehaviour::AccountsAnswerHtml:
        return "AccountsAnswerHtml";
    case Misbehaviour::AccountsAnswerWrongShapes:
        return "AccountsAnswerWrongShapes";
    case Misbehaviour::AccountsAnswerTooLate:
        return "AccountsAnswerTooLate";
    case Misbehaviour::DatabaseAnswersGarbage:
        return "DatabaseAnswersGarbage";
    case Misbehaviour::DatabaseFails:
        return "DatabaseFails";
    case Misbehaviour::LinkFails:
        return "LinkFails";
    }
    return "Unknown";
}

struct BadServerCase {
    Misbehaviour what;
    const char* loggedText; ///< a piece of the error the client must log
};

void PrintTo(const BadServerCase& c, std::ostream* os) { *os << NameOf(c.what); }

/// A bad server on 127.0.0.1 in front of the real one; `what()` says how it misbehaves.
class BadServerFixture : public FirebaseManagerTest {
protected:
    virtual Misbehaviour what() const = 0;
    void SetUp() override {
        FirebaseManagerTest::SetUp();
        const std::string real = _base;
        _bad.Post(".*",
                  [this, real](const httplib::Request& q, httplib::Response& r) { Answer(q, r, real); });
        _bad.Get(".*", [this, real](const httplib::Request& q, httplib::Response& r) { Answer(q, r, real); });
        _bad.Put(".*", [this, real](const httplib::Request& q, httplib::Response& r) { Answer(q, r, real); });
        const int port = _bad.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        _thread = std::thread([this] { _bad.listen_after_bind(); });
        engine::Settings::Set("cloud.host", "http://127.0.0.1:" + std::to_string(port));
        engine::Settings::Set("net.timeoutSeconds", 0.5);
    }
    void TearDown() override {
        FirebaseManagerTest::TearDown();
        _bad.stop();
        if (_thread.joinable())
            _thread.join();
        engine::Settings::Set("net.timeoutSeconds", 10);
    }
    void Answer(const httplib::Request& q, httplib::Response& r, const std::string& real) {
        const bool accounts = q.path.find("googleapis.com") != std::string::npos;
        {
            std::lock_guard lock(_pathsLock);
            _paths.push_back(q.method + " " + q.path);
        }
        if (_recovered) {
            PassOn(q, r, real);
            return;
        }
        switch (what()) {
        case Misbehaviour::AccountsAnswerHtml:
            r.set_content("<html><body>Service Unavailable</body></html>", "text/html");
            return;
        case Misbehaviour::AccountsAnswerWrongShapes:
            r.set_content(R"({"idToken": 5, "localId": ["x"], "kind": "surprise"})", "application/json");
            return;
        case Misbehaviour::AccountsAnswerTooLate:
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            r.set_content("{}", "application/json");
            return;
        case Misbehaviour::LinkFails:
            if (accounts && q.path.find("accounts:signUp") != std::string::npos &&
                q.body.find("\"idToken\"") != std::string::npos) {
                r.status = 503;
                r.set_content(R"({"error": {"code": 503, "message": "UNAVAILABLE"}})", "application/json");
            } else {
                PassOn(q, r, real);
            }
            return;
        case Misbehaviour::DatabaseAnswersGarbage:
        case Misbehaviour::DatabaseFails:
            break;
        }
        if (accounts) {
            httplib::Client client(real);
            std::string target = q.path;
            if (!q.params.empty())
                target += "?key=test-key";
            auto passed = client.Post(target, q.body, "application/json");
            if (passed) {
                r.status = passed->status;
                r.set_content(passed->body, "application/json");
            } else {
                r.status = 502;
            }
            return;
        }
        if (what() == Misbehaviour::DatabaseAnswersGarbage) {
            r.set_content("{oops", "application/json");
        } else {
            r.status = 500;
            r.set_content(R"({"error": "Internal server error."})", "application/json");
        }
    }

    /// The request as it came, sent on to the real server, and its answer handed back.
    static void PassOn(const httplib::Request& q, httplib::Response& r, const std::string& real) {
        std::string target = q.path;
        char separator = '?';
        for (const auto& [key, value] : q.params) {
            target += separator + key + "=" + Escaped(value);
            separator = '&';
        }
        httplib::Client client(real);
        const std::string type = q.get_header_value("Content-Type");
        httplib::Result passed = q.method == "GET"   ? client.Get(target)
                                 : q.method == "PUT" ? client.Put(target, q.body, type)
                                                     : client.Post(target, q.body, type);
        if (!passed) {
            r.status = 502;
            return;
        }
        r.status = passed->status;
        r.set_content(passed->body, passed->get_header_value("Content-Type"));
    }
    static std::string Escaped(const std::string& text) {
        std::string out;
        for (const unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            }
        }
        return out;
    }
    /// Requests the bad server was sent whose method and path contain this text.
    int Seen(const std::string& part) {
        std::lock_guard lock(_pathsLock);
        return static_cast<int>(std::count_if(_paths.begin(), _paths.end(), [&](const std::string& p) {
            return p.find(part) != std::string::npos;
        }));
    }
    httplib::Server _bad;
    std::thread _thread;
    /// From now on every request goes to the real server.
    std::atomic<bool> _recovered{false};
    std::mutex _pathsLock;
    std::vector<std::string> _paths;
};

class FirebaseManagerBadServerTest : public BadServerFixture,
                                     public ::testing::WithParamInterface<BadServerCase> {
protected:
    Misbehaviour what() const override { return GetParam().what; }
};

TEST_P(FirebaseManagerBadServerTest, TheSignInStopsAtNeedToSignInWithAClearErrorAndMakesNoNode) {
    ProgressManager::AddCoins(4);
    DesktopSocialProvider::requestedId = "Unlucky-1";
    engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();
    ASSERT_TRUE(FramesUntil([] {
        return FirebaseManager::instance &&
               FirebaseManager::instance->loginStatus() == LoginStatus::NeedToSignIn;
    })) << static_cast<int>(FirebaseManager::instance ? FirebaseManager::instance->loginStatus()
                                                      : LoginStatus::None);
    FramesUntil(Idle, 3);
    bool named = false;
    for (const auto& line : engine::Log::firstErrors())
        named = named || line.find(GetParam().loggedText) != std::string::npos;
    EXPECT_TRUE(named) << "no logged error names '" << GetParam().loggedText << "'";
    // An account check that could not be made is not "the node is missing".
    EXPECT_FALSE(FirebaseManager::instance->isNewUser());
    EXPECT_EQ(RequestsStartingWith("PUT /users/"), 0);
    EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, 4); // the game plays on local data
    engine::Application::RunFrames(120);
    EXPECT_EQ(FirebaseManager::instance->loginStatus(), LoginStatus::NeedToSignIn);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FirebaseManagerBadServerTest,
    ::testing::Values(BadServerCase{Misbehaviour::AccountsAnswerHtml, "the answer is not JSON"},
                      BadServerCase{Misbehaviour::AccountsAnswerWrongShapes,
                                    "answered something that is not an account"},
                      BadServerCase{Misbehaviour::AccountsAnswerTooLate, "network error"},
                      BadServerCase{Misbehaviour::DatabaseAnswersGarbage, "Check User : bad answer"},
                      BadServerCase{Misbehaviour::DatabaseFails, "Internal server error."}),
    [](const ::testing::TestParamInfo<BadServerCase>& info) { return std::string(NameOf(info.param.what)); });

/// A server fault that passes: the bad server answers wrongly for a while, then everything
/// reaches the real server.
struct PassingFaultCase {
    Misbehaviour what;
    bool hasNode; ///< the player signed in from another install before: his node holds 55 coins
};

void PrintTo(const PassingFaultCase& c, std::ostream* os) {
    *os << NameOf(c.what) << (c.hasNode ? " with a cloud copy" : " for a new player");
}

/// The sign-in's retries against a fault that passes, driven by the headless fixed step.
class FirebaseManagerRetryTest : public BadServerFixture {
protected:
    Misbehaviour what() const override { return _what; }

    /// The first install of this player, through the bad server while it passes requests on.
    void FirstInstall(const std::string& id) {
        _recovered = true;
        StartUp(id);
        ProgressManager::AddCoins(55);
        const std::string account = ProgressManager::playerData().UserId;
        ASSERT_TRUE(FramesUntil([&] { return Node(account)["Currencies"]["Coins"] == 55; }));
        NewDevice();
        _recovered = false;
    }
    /// Runs frames until the bad server has been asked for a password sign-in `count` times in
    /// all; the real time since start-up then.
    double UntilSignIns(int count) {
        EXPECT_TRUE(FramesUntil([&] { return Seen("accounts:signInWithPassword") >= count; }, 20))
            << "sign-in " << count << " never came";
        return engine::Time::realtimeSinceStartup();
    }
    /// Runs frames until the sign-in under way has failed and its retry waits.
    double UntilFailed() {
        EXPECT_TRUE(FramesUntil([] {
            FirebaseManager* m = FirebaseManager::instance.get();
            return m && m->loginStatus() == LoginStatus::NeedToSignIn && !m->signInInFlight() &&
                   m->retryPending();
        }));
        return engine::Time::realtimeSinceStartup();
    }

    Misbehaviour _what = Misbehaviour::DatabaseFails;
};

class FirebaseManagerPassingFaultTest : public FirebaseManagerRetryTest,
                                        public ::testing::WithParamInterface<PassingFaultCase> {
protected:
    void SetUp() override {
        _what = GetParam().what;
        FirebaseManagerRetryTest::SetUp();
    }
};

TEST_P(FirebaseManagerPassingFaultTest, AFailedSignInIsTriedAgainAfterGrowingWaitsAndSucceedsOnceItPasses) {
    const PassingFaultCase& c = GetParam();
    {
        const std::string id = "Unlucky-Twice";
        if (c.hasNode)
            FirstInstall(id);
        const int before = Seen("accounts:signInWithPassword");
        engine::LogCapture log;
        // A new player's coins go into his new node; a returning player's new install takes his
        // cloud copy.
        if (!c.hasNode)
            ProgressManager::AddCoins(4);
        const int coins = c.hasNode ? 55 : 4;
        DesktopSocialProvider::requestedId = id;
        engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();

        const double firstFailed = UntilFailed();
        FirebaseManager& manager = *FirebaseManager::instance;
        EXPECT_EQ(Seen("accounts:signInWithPassword"), before + 1);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "sign-in attempt 1 failed; trying again in 5 s"));
        EXPECT_EQ(manager.nextRetrySeconds(), 10.0f);
        // Nothing is asked for while the wait runs; then exactly one sign-in.
        // (a frame's worth of slack for the float clock)
        EXPECT_GE(UntilSignIns(before + 2) - firstFailed, FirebaseManager::RETRY_FIRST_SECONDS - 0.02);
        EXPECT_TRUE(log.Contains("[GameManager] signing in again (attempt 2)"));
        const double secondFailed = UntilFailed();
        EXPECT_EQ(Seen("accounts:signInWithPassword"), before + 2);
        EXPECT_EQ(manager.loginStatus(), LoginStatus::NeedToSignIn) << "a failed retry is no completion";
        EXPECT_TRUE(
            log.Contains(engine::LogLevel::Warning, "sign-in attempt 2 failed; trying again in 10 s"));
        EXPECT_EQ(manager.nextRetrySeconds(), 20.0f);
        EXPECT_EQ(NodeWrites(), c.hasNode ? 1 : 0) << "no node made while the check fails";

        _recovered = true;
        EXPECT_GE(UntilSignIns(before + 3) - secondFailed, 2 * FirebaseManager::RETRY_FIRST_SECONDS - 0.02);
        ASSERT_TRUE(FramesUntil([&] { return manager.loginStatus() == LoginStatus::Complete; }));
        EXPECT_FALSE(manager.retryPending());
        EXPECT_EQ(manager.nextRetrySeconds(), FirebaseManager::RETRY_FIRST_SECONDS)
            << "a success starts over";
        EXPECT_EQ(manager.isNewUser(), !c.hasNode);
        const std::string account = ProgressManager::playerData().UserId;
        ASSERT_FALSE(account.empty());
        // A player with a node keeps it (read and merged, never replaced by a new node): the
        // first install's node, then the upload after the merge; a new player: his new node.
        const int writes = c.hasNode ? 2 : 1;
        ASSERT_TRUE(FramesUntil([&] { return NodeWrites() >= writes && Idle(); }));
        EXPECT_EQ(ProgressManager::playerData().Currencies.Coins, coins);
        EXPECT_EQ(Node(account)["Currencies"]["Coins"], coins);
        EXPECT_EQ(NodeWrites(), writes);
        EXPECT_EQ(Requests("PUT /users/" + account + ".json"), writes);
        for (const auto& line : log.lines())
            EXPECT_EQ(line.text.find(id), std::string::npos) << "the id stays out of the log: " << line.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FirebaseManagerPassingFaultTest,
                         ::testing::Values(PassingFaultCase{Misbehaviour::AccountsAnswerHtml, false},
                                           PassingFaultCase{Misbehaviour::DatabaseAnswersGarbage, false},
                                           PassingFaultCase{Misbehaviour::DatabaseFails, false},
                                           PassingFaultCase{Misbehaviour::DatabaseAnswersGarbage, true},
                                           PassingFaultCase{Misbehaviour::DatabaseFails, true}),
                         [](const ::testing::TestParamInfo<PassingFaultCase>& info) {
                             return std::string(NameOf(info.param.what)) +
                                    (info.param.hasNode ? "WithCloudCopy" : "NewPlayer");
                         });

/// A link that fails while the connection is up, against the real server behind.
struct LinkFaultCase {
    const char* name;
    bool accountDeleted; ///< the anonymous account is deleted on the server before the fault passes
};

void PrintTo(const LinkFaultCase& c, std::ostream* os) { *os << c.name; }

class FirebaseManagerLinkFaultTest : public FirebaseManagerRetryTest,
                                     public ::testing::WithParamInterface<LinkFaultCase> {
protected:
    void SetUp() override {
        _what = Misbehaviour::LinkFails;
        FirebaseManagerRetryTest::SetUp();
    }
    /// Accounts in the server's own data.
    int Accounts() {
        server::Storage storage(_dataDir / "server" / "pawbolt.db");
        auto count = storage.Prepare("SELECT COUNT(*) FROM accounts");
        return count.Step() ? static_cast<int>(count.Int(0)) : -1;
    }
};

TEST_P(FirebaseManagerLinkFaultTest, TheRetriesLinkTheAccountTheyMadeAndMakeAnotherOnlyWhenItIsRefused) {
    const LinkFaultCase& c = GetParam();
    engine::LogCapture log;
    ProgressManager::AddCoins(6);
    DesktopSocialProvider::requestedId = "Flaky-Link";
    engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();

    UntilFailed();
    FirebaseManager& manager = *FirebaseManager::instance;
    ASSERT_NE(manager.Auth().User(), nullptr);
    const FirebaseUser made = *manager.Auth().User();
    EXPECT_TRUE(made.Email.empty()) << "an anonymous account, not linked";
    EXPECT_EQ(Accounts(), 1);
    EXPECT_EQ(Seen("accounts:signUp"), 2); // the anonymous sign-up and the link
    // Two more attempts fail at the link: each tries the password, then links the same account.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        UntilSignIns(attempt);
        UntilFailed();
        EXPECT_EQ(Accounts(), 1) << "attempt " << attempt << " left an account behind";
        EXPECT_EQ(Seen("accounts:signUp"), attempt + 1) << "one link and no sign-up per attempt";
        ASSERT_NE(manager.Auth().User(), nullptr);
        EXPECT_EQ(manager.Auth().User()->UserId, made.UserId);
    }
    EXPECT_TRUE(log.Contains("[GameManager] linking the anonymous account made before"));
    EXPECT_EQ(NodeWrites(), 0);

    if (c.accountDeleted) {
        // The account goes (deleted elsewhere): its tokens are refused from now on.
        httplib::Client real(_base);
        const engine::Json body = {{"idToken", manager.Auth().User()->idToken}};
        auto deleted = real.Post("/identitytoolkit.googleapis.com/v1/accounts:delete?key=test-key",
                                 engine::DumpJson(body), "application/json");
        ASSERT_TRUE(deleted && deleted->status == 200);
        EXPECT_EQ(Accounts(), 0);
    }
    _recovered = true;
    ASSERT_TRUE(FramesUntil([&] { return manager.loginStatus() == LoginStatus::Complete; }, 30));
    const std::string account = ProgressManager::playerData().UserId;
    EXPECT_EQ(Accounts(), 1) << "one account for the player, whatever the fault did";
    if (c.accountDeleted) {
        EXPECT_NE(account, made.UserId) << "a refused account is replaced";
        EXPECT_TRUE(log.Contains("the anonymous account made before is refused"));
    } else {
        EXPECT_EQ(account, made.UserId) << "the account made first is the player's";
    }
    EXPECT_TRUE(manager.isNewUser());
    ASSERT_TRUE(FramesUntil([&] { return NodeWrites() >= 1 && Idle(); }));
    EXPECT_EQ(Node(account)["Currencies"]["Coins"], 6);
    // The tokens live in memory only.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(made.idToken), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(made.refreshToken), std::string::npos) << line.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Links, FirebaseManagerLinkFaultTest,
                         ::testing::Values(LinkFaultCase{"FaultPasses", false},
                                           LinkFaultCase{"AccountDeletedMeanwhile", true}),
                         [](const ::testing::TestParamInfo<LinkFaultCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FirebaseManagerRetryTest, ALostConnectionHandsOverToTheWaiterAndQuittingStopsTheRetries) {
    DesktopSocialProvider::requestedId = "Unlucky-Quit";
    engine::GameObject::Create("GameInitManager")->AddComponent<Zorv::InnerCore::GameInitManager>();
    UntilFailed();
    UntilSignIns(2);
    UntilFailed();
    FirebaseManager& manager = *FirebaseManager::instance;
    EXPECT_EQ(manager.nextRetrySeconds(), 20.0f);

    // Offline the waiter takes over: no retry waits, and the waits start over.
    engine::Network::ForceReachability(false);
    EXPECT_FALSE(manager.IsInternetConnected());
    EXPECT_FALSE(manager.retryPending());
    EXPECT_TRUE(manager.waiterRunning());
    EXPECT_EQ(manager.nextRetrySeconds(), FirebaseManager::RETRY_FIRST_SECONDS);
    const int asked = Seen("accounts:signInWithPassword");
    // The connection back: the waiter signs in (once), which fails again and waits 5 s.
    engine::Network::ForceReachability(true);
    UntilSignIns(asked + 1);
    UntilFailed();
    EXPECT_EQ(manager.nextRetrySeconds(), 10.0f);
    EXPECT_EQ(Seen("accounts:signInWithPassword"), asked + 1);

    // The game quits with a retry waiting (its objects go): none is sent.
    ASSERT_TRUE(manager.retryPending());
    if (auto* init = engine::GameObject::Find("GameInitManager"))
        engine::Object::DestroyImmediate(init);
    engine::Object::DestroyImmediate(&manager.gameObject());
    const double quit = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(FramesUntil([&] { return engine::Time::realtimeSinceStartup() > quit + 30; }));
    EXPECT_EQ(Seen("accounts:signInWithPassword"), asked + 1);
}

} // namespace
