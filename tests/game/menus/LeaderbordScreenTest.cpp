// The leaderboard screen in the real menu scene against a real pawbolt-server on 127.0.0.1:
// the rows' order, medals and the player's own row, the pop sound, the empty, offline, signed-out
// and failed states, and the player's place found by a count (and without one).
#include "game/menus/LeaderbordScreen.h"

#include "engine/input/Input.h"
#include "engine/net/NetModule.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioSerializedProperty.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundEmitter.h"
#include "game/audio/SoundSystem.h"
#include "game/cloud/FirebaseAuthentication.h"
#include "game/cloud/FirebaseDatabaseManager.h"
#include "game/menus/LeaderbordObj.h"
#include "game/menus/LeaderbordSparkles.h"
#include "server/PawboltServer.h"
#include "tests/game/menus/MenuScreensTest.h"

#include <arpa/inet.h>
#include <chrono>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace ZorvGames::PlayerSystem::Firebase;
using Player::ProgressManager;

namespace {

/// Frames until the condition holds, with a little real time for the server between them.
bool RunUntilAnswered(const std::function<bool()>& done) {
    // The deadline is real time, so an answer that never comes ends the wait after ten seconds
    // instead of hanging the test run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is asked before the first frame, so one that already holds costs no frame at
    // all.
    while (!done() && std::chrono::steady_clock::now() < end) {
        engine::Application::RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Asked once more after the loop, so a condition met by the very last frame still counts. It
    // may be evaluated many times and must therefore have no side effects.
    return done();
}

/// One signed-in account with its own database client.
struct CloudPlayer {
    // The client's token callback keeps a raw pointer to this object. Members are destroyed in
    // reverse order, so declaring auth before db lets the client go first.
    std::unique_ptr<FirebaseAuthentication> auth;
    std::unique_ptr<FirebaseDatabaseManager> db;
    std::string uid;
};

// Each test fills the server through AddPlayer, picks the reader with PlayAs, opens the screen and
// compares what Rows() reads off the row objects. Accounts, clients and server belong to the
// fixture, while the screen only gets a raw client pointer through its static database source.
class LeaderbordScreenTest : public MenuScreensTest {
protected:
    void SetUp() override {
        StartServer(true);
        engine::Application::AddModule(std::make_unique<engine::NetModule>());
        MenuScreensTest::SetUp();
        // A small limit lets a handful of accounts overfill the list, so that the player's own
        // place can appear as an extra sixth row.
        ProgressManager::gameData().maxLeaderbordItems = 5;
        screen = Find<LeaderbordScreen>();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        // The source is static and returns a raw pointer into players or refused, so it has to be
        // emptied before either of them is destroyed.
        LeaderbordScreen::SetDatabaseSource({});
        players.clear();
        refused.reset();
        MenuScreensTest::TearDown();
        // The server goes last, after the clients and the scene that may still talk to it.
        _server.reset();
    }

    // With port 0 the system picks a free port. A fixed port is for bringing a server back where
    // existing clients expect it, because their addresses were built from the old one.
    void StartServer(bool countQueries, int port = 0) {
        server::ServerOptions options;
        options.port = port;
        // The folder stays the same from one start to the next, so entries survive a restart
        // unless the test deletes the folder in between.
        options.dataDir = _dataDir / "cloud";
        options.rulesFile = testing_support::SourceDir() / "assets/cloud/database.rules.json";
        options.remoteConfigFile = testing_support::SourceDir() / "assets/cloud/remote-config.json";
        options.passwordLimits = server::PasswordHasher::Minimal();
        // One test signs up 13 accounts in a row against a single server, so sign-ups must not be
        // held back by their rate.
        options.signUpsPerMinute = 0;
        // With false the server stands for a host that cannot count, and the client has to find a
        // place in another way.
        options.countQueries = countQueries;
        options.log = [](const std::string&) {};
        _server = std::make_unique<server::PawboltServer>(options);
        std::string error;
        ASSERT_TRUE(_server->Start(error)) << error;
        // Read back from the running server, since with port 0 the real number is only known once
        // Start has succeeded.
        base = "http://127.0.0.1:" + std::to_string(_server->Port());
    }

    /// A new anonymous account; with a score it also files its leaderboard entry.
    CloudPlayer& AddPlayer(const std::string& name, std::optional<int> score, int skin = 0,
                           const std::string& host = {}) {
        // Held by pointer so that the returned reference stays valid while players grows. It ends
        // with players.clear().
        auto player = std::make_unique<CloudPlayer>();
        // Only the database client goes to the given host. Signing in always uses the real server,
        // so an account can be made even when its database host never answers.
        const std::string at = host.empty() ? base : host;
        player->auth = std::make_unique<FirebaseAuthentication>(
            "@players.pawbolt.example",
            AccountServiceSettings{base + "/identitytoolkit.googleapis.com",
                                   base + "/securetoken.googleapis.com", "local-key"},
            [] { return true; });
        auto* auth = player->auth.get();
        player->db = std::make_unique<FirebaseDatabaseManager>(
            at, [] { return true; },
            [auth](std::function<void(const std::string&)> onToken) {
                auth->GetIdToken(std::move(onToken));
            });
        bool signedIn = false;
        auth->SignInAnonymous([&] { signedIn = true; },
                              [](const auto& e) { ADD_FAILURE() << e.value_or("?"); });
        EXPECT_TRUE(RunUntilAnswered([&] { return signedIn; }));
        // Left empty when there is no user, so a failed sign-in shows up in the checks that follow
        // instead of crashing here.
        player->uid = auth->User() != nullptr ? auth->User()->UserId : std::string();
        if (score) {
            // The entry is written through the player's own client and thus with that player's
            // token, which is why every account carries a client of its own.
            player->db->UpdateLeaderBoard({player->uid, name, *score, skin});
            // The write is started without a callback, so the end of all running requests serves
            // as the sign that it is through.
            EXPECT_TRUE(RunUntilAnswered([] { return engine::WebRequest::inFlightCount() == 0; }));
        }
        players.push_back(std::move(player));
        return *players.back();
    }

    /// The screen reads through this player's client, as the signed-in player.
    void PlayAs(CloudPlayer& me) {
        // The id tells the screen whose row to highlight, and the source tells it which client to
        // read with. Both must belong to the same account, and that account must stay in players
        // for as long as the screen may use the source.
        ProgressManager::playerData().UserId = me.uid;
        FirebaseDatabaseManager* db = me.db.get();
        LeaderbordScreen::SetDatabaseSource([db] { return db; });
    }

    /// Opens the screen and waits for its answer and its rows' animation.
    void Open() {
        controller->GoToLeaderbordScreen();
        // Opening sets the view to Loading at once, so this cannot mistake the hidden state for an
        // answer. States without rows pass as soon as the view changes, while a list also has to
        // finish its animation, because rows appear one by one.
        ASSERT_TRUE(RunUntilAnswered([this] {
            return screen->view() != LeaderbordScreen::View::Loading && !screen->isAnimating();
        })) << "the screen still waits";
    }

    // A plain copy of what one row shows, so that the checks can still compare it after the row
    // objects are gone.
    struct Row {
        std::string place; ///< "gold", "silver", "bronze" or the digits
        std::string name;
        std::string score;
        bool own = false;
        bool sparkles = false;
        std::string picture; ///< the picture's file, empty when none shows
    };
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (const auto& item : screen->items()) {
            // Empty slots are skipped, so an index into the result counts the existing rows and
            // not the slots.
            if (!item)
                continue;
            Row row;
            // The first marker that shows wins, with medals before digits. A row with no marker at
            // all reads "?", which matches no expected place and so fails the comparison.
            row.place = item->_firstPlace->activeSelf() ? "gold"
                        : item->_secondPlace->enabled() ? "silver"
                        : item->_thirdPlace->enabled()  ? "bronze"
                        : item->_rank->enabled()        ? item->_rank->text()
                                                        : "?";
            row.name = item->_name->text();
            row.score = item->_score->text();
            row.own = item->_playerBg->enabled();
            row.sparkles = item->_firstPlaceParticles->isPlaying();
            const auto& texture = item->_zezudImage->sprite().texture;
            // An image that is switched off or has no texture gives an empty name, and the search
            // for the expected file then fails.
            row.picture = item->_zezudImage->enabled() && texture ? texture->name() : std::string();
            rows.push_back(row);
        }
        return rows;
    }
    static std::vector<std::string> Names(const std::vector<Row>& rows) {
        std::vector<std::string> names;
        for (const Row& r : rows)
            names.push_back(r.name);
        return names;
    }

    std::unique_ptr<server::PawboltServer> _server;
    std::string base;
    std::vector<std::unique_ptr<CloudPlayer>> players;
    // Kept in the fixture because the source set by the test case only holds a raw pointer and is
    // used after the case's lambda has returned.
    std::unique_ptr<FirebaseDatabaseManager> refused;
    LeaderbordScreen* screen = nullptr;
};

TEST_F(LeaderbordScreenTest, RowsGoFromTheHighestScoreDownWithMedalsPicturesAndTheOwnRow) {
    struct Case {
        const char* what;
        int myScore;                    ///< my entry's score; -1: I have no entry
        std::vector<std::string> names; ///< the rows' names
        int ownRow;                     ///< the highlighted row, -1: none
        std::string lastPlace;          ///< the last row's place
    };
    // Seven others: 700, 600, ... 100 (maxLeaderbordItems is 5).
    const Case cases[] = {
        {"first", 800, {"Me", "P700", "P600", "P500", "P400"}, 0, "5"},
        {"in the middle", 550, {"P700", "P600", "Me", "P500", "P400"}, 2, "5"},
        {"the last listed place", 350, {"P700", "P600", "P500", "P400", "Me"}, 4, "5"},
        {"just below", 250, {"P700", "P600", "P500", "P400", "P300", "Me"}, 5, "6"},
        {"far below", 50, {"P700", "P600", "P500", "P400", "P300", "Me"}, 5, "8"},
        {"without an entry", -1, {"P700", "P600", "P500", "P400", "P300"}, -1, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old server has to be gone before its folder is deleted. The new one then starts with
        // no accounts and no entries, so the cases cannot influence each other.
        _server.reset();
        std::filesystem::remove_all(_dataDir / "cloud");
        StartServer(true);
        // The database source still refers to a client destroyed here until PlayAs sets a new one,
        // so the screen must stay closed in between.
        players.clear();
        for (int score = 700; score >= 100; score -= 100)
            AddPlayer("P" + std::to_string(score), score, score / 100 % 4);
        // Without a score the account is signed in but files no entry, so the list has nothing to
        // highlight and no extra row to add.
        CloudPlayer& me = AddPlayer("Me", c.myScore >= 0 ? std::optional<int>(c.myScore) : std::nullopt, 3);
        PlayAs(me);
        Open();
        ASSERT_EQ(screen->view(), LeaderbordScreen::View::Rows);
        const auto rows = Rows();
        EXPECT_EQ(Names(rows), c.names);
        // The medal checks index the first three rows, so a shorter list has to stop the test
        // here.
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0].place, "gold");
        EXPECT_TRUE(rows[0].sparkles);
        EXPECT_EQ(rows[1].place, "silver");
        EXPECT_EQ(rows[2].place, "bronze");
        EXPECT_EQ(rows.back().place, c.lastPlace);
        // Each player's skin: P<score> wears score / 100 % 4, I wear 3 (WendyCat).
        const char* pictures[] = {"main_cat", "catpire", "hero_cat", "wendy_cat"};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].own, static_cast<int>(i) == c.ownRow) << "row " << i;
            EXPECT_EQ(rows[i].sparkles, i == 0) << "row " << i;
            // "Me" is sorted out first because its name holds no number to parse. For P700, 700 /
            // 100 % 4 gives 3, the same skin as mine, and P500 gives 1.
            const int skin = rows[i].name == "Me" ? 3 : std::stoi(rows[i].name.substr(1)) / 100 % 4;
            EXPECT_NE(rows[i].picture.find(std::string("ui/leaderboard_") + pictures[skin] + ".svg"),
                      std::string::npos)
                << "row " << i << ": " << rows[i].picture;
        }
        // Only the score of 800 puts me above P700 and pushes 700 into the second row. In every
        // other case P700 leads and P600 is second.
        EXPECT_EQ(rows[1].score, c.myScore >= 700 ? "700" : "600");
        controller->GoToMainScreen();
        EXPECT_TRUE(screen->items().empty()) << "hiding clears the rows";
    }
}

TEST_F(LeaderbordScreenTest, TheRowsPopInOneAfterAnotherWithTheSoundOnEveryOtherRow) {
    for (int score = 100; score <= 500; score += 100)
        AddPlayer("P" + std::to_string(score), score);
    // A score of 50 is below all five others, which gives the sixth row that the expected sequence
    // needs.
    PlayAs(AddPlayer("Me", 50));
    controller->GoToLeaderbordScreen();
    // Waiting only until the animation begins, and not until it ends as Open does, lets the loop
    // below watch the rows arrive frame by frame.
    ASSERT_TRUE(RunUntilAnswered([this] { return screen->isAnimating(); }));

    // Each frame: which rows have appeared, and how many "PopUp" voices started.
    auto* sounds = Zorv::Audio::Hidden::SoundSystem::Instance();
    ASSERT_NE(sounds, nullptr);
    // The state of each emitter on the frame before. An emitter not seen yet reads as false, so
    // one that first turns up already playing counts as a start.
    std::map<const void*, bool> wasPopping;
    std::vector<std::pair<int, int>> log; // (rows shown, pops started) whenever either changed
    int pops = 0;
    int shown = -1;
    // The limit of 200 frames ends the loop if the animation never does. The test on shown
    // guarantees at least one sample.
    for (int frame = 0; frame < 200 && (screen->isAnimating() || shown < 0); ++frame) {
        for (const auto& emitter : sounds->sound_Emitters) {
            const bool popping = emitter->playing() && emitter->soundDef &&
                                 emitter->soundDef->soundIdConsts == PawBolt::Sounds::SFXSounds::PopUp;
            // Only the change from silent to playing counts, so a sound that lasts several frames
            // is one pop.
            if (popping && !wasPopping[emitter.get()])
                ++pops;
            wasPopping[emitter.get()] = popping;
        }
        int active = 0;
        for (const auto& item : screen->items())
            active += item && item->gameObject().activeSelf() ? 1 : 0;
        // A new entry is made when either number differs from the last one, so a sound that starts
        // on a later frame than its row leaves an extra entry such as {3, 1} before {3, 2} and
        // fails the comparison.
        if (active != shown || (log.empty() || log.back().second != pops))
            log.emplace_back(active, pops);
        shown = active;
        engine::Application::RunFrame();
    }
    ASSERT_EQ(screen->items().size(), 6u) << "five others, and my place below them";
    // Rows 1, 3 and 5 pop with the sound; rows 2, 4 and 6 without.
    const std::vector<std::pair<int, int>> expected = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}};
    // Entries from before the first row appears are dropped, as the number of empty frames at the
    // start is of no interest.
    std::vector<std::pair<int, int>> seen;
    for (const auto& entry : log)
        if (entry.first > 0)
            seen.push_back(entry);
    EXPECT_EQ(seen, expected);
}

TEST_F(LeaderbordScreenTest, LeavingWhileTheRowsAppearStopsThemAndALateAnswerBuildsNothing) {
    for (int score = 100; score <= 500; score += 100)
        AddPlayer("P" + std::to_string(score), score);
    PlayAs(AddPlayer("Me", 300));
    controller->GoToLeaderbordScreen();
    ASSERT_TRUE(RunUntilAnswered([this] { return screen->isAnimating(); }));
    // Four frames in, the animation is under way, so leaving now interrupts it in the middle.
    engine::Application::RunFrames(4);
    controller->GoToMainScreen();
    EXPECT_FALSE(screen->isAnimating());
    EXPECT_TRUE(screen->items().empty());
    // The item list must be empty as soon as the screen hides, while the row objects themselves
    // get two frames to disappear.
    engine::Application::RunFrames(2);
    EXPECT_EQ(Find<LeaderbordObj>(), nullptr) << "every row object is gone";

    // Shown and hidden at once: the answers arrive for a hidden screen and build nothing.
    controller->GoToLeaderbordScreen();
    // No frame runs between showing and hiding, so whatever was requested can only be answered
    // once the screen is hidden.
    controller->GoToMainScreen();
    ASSERT_TRUE(RunUntilAnswered([] { return engine::WebRequest::inFlightCount() == 0; }));
    // A few frames more give callbacks that run after the last request has ended their chance to
    // build rows by mistake.
    engine::Application::RunFrames(5);
    EXPECT_TRUE(screen->items().empty());
    EXPECT_EQ(screen->view(), LeaderbordScreen::View::Hidden);
}

TEST_F(LeaderbordScreenTest, StatesWithoutRowsSayWhyAndOfferARetry) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        LeaderbordScreen::View view;
        bool retry;
    };
    // The order matters, because all cases share one server and its entries add up. The empty
    // leaderboard must come first, as the signed-out case already files a score of 10.
    const Case cases[] = {
        {"an empty leaderboard", [this] { PlayAs(AddPlayer("Me", std::nullopt)); },
         LeaderbordScreen::View::Empty, false},
        {"no cloud at all", [] { LeaderbordScreen::SetDatabaseSource({}); }, LeaderbordScreen::View::Offline,
         true},
        {"signed out",
         [this] {
             PlayAs(AddPlayer("Me", 10));
             // The client stays set and only the id is cleared, which separates being signed out
             // from having no cloud.
             ProgressManager::playerData().UserId.clear();
         },
         LeaderbordScreen::View::SignedOut, true},
        {"a reader the database refuses",
         [this] {
             CloudPlayer& me = AddPlayer("Me", 10);
             // The id is a real one, so the screen itself sees a signed-in player and the refusal
             // has to come from the server.
             ProgressManager::playerData().UserId = me.uid;
             // A client whose token the server cannot read.
             refused = std::make_unique<FirebaseDatabaseManager>(
                 base, [] { return true; },
                 [](std::function<void(const std::string&)> onToken) { onToken("not-a-token"); });
             FirebaseDatabaseManager* stale = refused.get();
             LeaderbordScreen::SetDatabaseSource([stale] { return stale; });
         },
         LeaderbordScreen::View::SignedOut, true},
        {"the server gone",
         [this] {
             PlayAs(AddPlayer("Me", 10));
             // Stopped only after the account exists, since signing up and filing the score need
             // the server.
             _server->Stop();
         },
         LeaderbordScreen::View::Failed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state is put in place before the screen opens, since opening it is what starts the
        // reading.
        c.arrange();
        Open();
        EXPECT_EQ(screen->view(), c.view);
        EXPECT_TRUE(screen->items().empty());
        EXPECT_TRUE(screen->_notice->activeSelf());
        EXPECT_FALSE(screen->_noticeTitle->text().empty());
        // Trying again is offered in every case but the empty leaderboard, which is a proper
        // answer and not a failure.
        EXPECT_EQ(screen->_retryButton->activeSelf(), c.retry);
        EXPECT_FALSE(screen->_spinner->activeSelf());
        controller->GoToMainScreen();
        // A stopped server reports port 0. Starting it again here keeps a case that stops it from
        // deciding what a later case sees.
        if (!_server->Port()) {
            std::string error;
            ASSERT_TRUE(_server->Start(error)) << error;
        }
    }
}

TEST_F(LeaderbordScreenTest, TheServerGoingAwayWhileTheScreenLoadsEndsInARetryThatWorksLater) {
    for (int score = 100; score <= 300; score += 100)
        AddPlayer("P" + std::to_string(score), score);
    PlayAs(AddPlayer("Me", 150));
    // Noted before the stop, because a stopped server no longer reports its port.
    const int port = _server->Port();
    controller->GoToLeaderbordScreen();
    EXPECT_EQ(screen->view(), LeaderbordScreen::View::Loading);
    // Gone with the first request on its way: it may still be answered, the rest cannot be.
    _server->Stop();
    ASSERT_TRUE(RunUntilAnswered(
        [this] { return screen->view() != LeaderbordScreen::View::Loading && !screen->isAnimating(); }));
    // Either outcome is correct, depending on whether the first request was answered before the
    // stop. Four entries fit into the limit of five, so if the list came at all, my row is already
    // part of it.
    if (screen->view() == LeaderbordScreen::View::Rows) {
        // The top list came; only the player's own place is missing (nothing is added for it).
        EXPECT_EQ(Names(Rows()), (std::vector<std::string>{"P300", "P200", "Me", "P100"}));
    } else {
        EXPECT_EQ(screen->view(), LeaderbordScreen::View::Failed);
        EXPECT_TRUE(screen->items().empty());
        EXPECT_TRUE(screen->_retryButton->activeSelf());
    }

    // Back on its port: the retry shows every row and the highlight.
    _server.reset();
    // The same port is needed because the existing client keeps the address it was made with. The
    // folder was not deleted, so the four entries are still there.
    StartServer(true, port);
    screen->Retry();
    ASSERT_TRUE(RunUntilAnswered(
        [this] { return screen->view() != LeaderbordScreen::View::Loading && !screen->isAnimating(); }));
    const auto rows = Rows();
    EXPECT_EQ(Names(rows), (std::vector<std::string>{"P300", "P200", "Me", "P100"}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[2].own);
}

TEST_F(LeaderbordScreenTest, ASlowAnswerShowsTheSpinnerAndGivesUpWithARetry) {
    // A host that takes the connection and never answers.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and the system chooses a free one. The address is read back after
    // binding to learn which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Listening is enough for the system to complete incoming connections. Nothing here accepts or
    // reads them, so a request connects and then waits without an answer.
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // No score is given, because filing one would send a write to the silent host and AddPlayer
    // would wait for its end.
    CloudPlayer& me =
        AddPlayer("Me", std::nullopt, 0, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    PlayAs(me);

    controller->GoToLeaderbordScreen();
    EXPECT_FALSE(screen->_spinner->activeSelf()) << "not at once: a quick answer shows no spinner";
    // A tenth of a second beyond the delay, so that the check does not fall right on the moment
    // the spinner appears.
    RunSeconds(LeaderbordScreen::SPINNER_DELAY + 0.1);
    EXPECT_EQ(screen->view(), LeaderbordScreen::View::Loading);
    EXPECT_TRUE(screen->_spinner->activeSelf());
    // Together with the time already spent this goes past the limit counted from opening, so the
    // screen must have given up by now.
    RunSeconds(LeaderbordScreen::ANSWER_TIMEOUT);
    EXPECT_EQ(screen->view(), LeaderbordScreen::View::Failed);
    EXPECT_FALSE(screen->_spinner->activeSelf());
    EXPECT_TRUE(screen->_retryButton->activeSelf());
    controller->GoToMainScreen();
    ::close(listener);
}

TEST_F(LeaderbordScreenTest, KeysTheWheelAndADragScrollTheListWithinItsEndsAndLongNamesFit) {
    // Raised before opening so that the list is longer than the default of these tests. The twelve
    // others fill it and my score of 5 adds a thirteenth row.
    ProgressManager::gameData().maxLeaderbordItems = 12;
    for (int score = 100; score <= 1100; score += 100)
        AddPlayer("P" + std::to_string(score), score);
    const std::string longest(32, 'W'); // the longest name the rules take
    AddPlayer(longest, 1200);
    PlayAs(AddPlayer("Me", 5));
    Open();
    ASSERT_EQ(screen->items().size(), 13u);
    // The longest name gets smaller letters, so that it stays clear of the score.
    EXPECT_EQ(screen->items()[0]->_name->text(), longest);
    // The second row has a short name and thus serves as the measure for the normal letter size.
    EXPECT_LT(screen->items()[0]->_name->fontSize(), screen->items()[1]->_name->fontSize());
    EXPECT_GE(screen->items()[0]->_name->fontSize(), LeaderbordObj::MIN_NAME_SIZE);
    engine::Application::RunFrames(2); // the layout sizes the list
    EXPECT_EQ(screen->scrollOffset(), 0.0f);
    // Press and release go into separate frames, so that the screen sees the key down during one
    // full frame.
    engine::Input::InjectKey(engine::KeyCode::DownArrow, true);
    engine::Application::RunFrames(1);
    engine::Input::InjectKey(engine::KeyCode::DownArrow, false);
    engine::Application::RunFrames(1);
    EXPECT_FLOAT_EQ(screen->scrollOffset(), screen->_rowStep) << "one row down";
    // One notch takes back exactly the one row that the key moved, and the second notch below then
    // has nothing left to scroll.
    engine::Input::InjectMouseWheel({0.0f, 1.0f});
    engine::Application::RunFrames(1);
    EXPECT_FLOAT_EQ(screen->scrollOffset(), 0.0f) << "the wheel turned away scrolls up";
    engine::Input::InjectMouseWheel({0.0f, 1.0f});
    engine::Application::RunFrames(1);
    EXPECT_FLOAT_EQ(screen->scrollOffset(), 0.0f) << "not above the first row";
    // A finger dragging the list up shows the rows further down (screen pixels, y up).
    engine::Input::InjectTouch(0, engine::TouchPhase::Began, {640.0f, 300.0f});
    engine::Application::RunFrames(1);
    // Ten steps of 20 pixels move the finger from 300 to 500, one step per frame, so the list gets
    // a real series of moves and not a single jump.
    for (float y = 320.0f; y <= 500.0f; y += 20.0f) {
        engine::Input::InjectTouch(0, engine::TouchPhase::Moved, {640.0f, y});
        engine::Application::RunFrames(1);
    }
    engine::Input::InjectTouch(0, engine::TouchPhase::Ended, {640.0f, 500.0f});
    engine::Application::RunFrames(1);
    EXPECT_GT(screen->scrollOffset(), screen->_rowStep) << "dragged more than a row down the list";
    // Repeated far more often than there are rows, so that the offset runs into its lower end. It
    // has to stay below the height of all 13 rows.
    for (int i = 0; i < 30; ++i)
        screen->ScrollBy(1.0f);
    const float end = screen->scrollOffset();
    EXPECT_GT(end, 0.0f);
    EXPECT_LT(end, 13.0f * screen->_rowStep) << "not past the last row";
}

TEST_F(LeaderbordScreenTest, ThePlacesOfTiedPlayersFollowTheListAndAHostWithoutCountsStillGivesThePlace) {
    for (const bool counts : {true, false}) {
        SCOPED_TRACE(counts ? "with counts" : "a host that cannot count");
        _server.reset();
        std::filesystem::remove_all(_dataDir / "cloud");
        StartServer(counts);
        players.clear();
        // Four equal scores between 900 and 100 make the order Top, the four ties, Low. The ties
        // must therefore get the places 2 to 5, each its own, and Low gets 6.
        for (int i = 0; i < 4; ++i)
            AddPlayer("Tie" + std::to_string(i), 200);
        AddPlayer("Top", 900);
        AddPlayer("Low", 100);
        CloudPlayer& reader = *players.front();
        // The list's own order of the ties (by key, the higher first) is what the places follow.
        std::optional<std::vector<LeaderBordData>> list;
        // Account ids differ from run to run, so the order of the ties is read from the server
        // instead of being assumed from the names. Asking for up to 100 entries covers all six.
        reader.db->GetFirstNValuesFrom(100, 3.4e38, false, [&](const auto& l) { list = l.value(); }, {});
        ASSERT_TRUE(RunUntilAnswered([&] { return list.has_value(); }));
        ASSERT_EQ(list->size(), 6u);
        for (std::size_t i = 0; i < list->size(); ++i) {
            // The empty value means not answered yet. A missing entry is stored as -2, which can
            // equal no expected place.
            std::optional<std::int64_t> place;
            reader.db->GetLeaderbordPlace((*list)[i].UserId,
                                          [&](const auto& entry, std::int64_t p) { place = entry ? p : -2; },
                                          [](const auto& e) { ADD_FAILURE() << e.value_or("?"); });
            ASSERT_TRUE(RunUntilAnswered([&] { return place.has_value(); }));
            EXPECT_EQ(*place, static_cast<std::int64_t>(i + 1)) << (*list)[i].UserName;
        }
        // Checked after the place lookups, so that the client has already dealt with this server's
        // way of answering them.
        EXPECT_EQ(reader.db->countsOnServer(), counts);
        std::optional<std::int64_t> none;
        // An unknown id must be answered as a success without an entry, stored as -1. The error
        // callback is empty, so a failure would leave the value unset and end the wait below in a
        // timeout.
        reader.db->GetLeaderbordPlace("nobody-here",
                                      [&](const auto& entry, std::int64_t p) { none = entry ? p : -1; }, {});
        ASSERT_TRUE(RunUntilAnswered([&] { return none.has_value(); }));
        EXPECT_EQ(*none, -1);
    }
}

} // namespace
