/*
 * Seeds made-up leaderboard players through a running server and reads them back over HTTP as an
 * ordinary signed-in player would. The first test checks that the entries are plausible and
 * varied, then seeds again, with a restart in between, to show that existing players are counted
 * rather than rewritten. The second shows that seeding needs a started server and says so in its
 * error text.
 */
#include "server/database/DemoPlayers.h"

#include "tests/server/support/ServerFixture.h"

#include <set>

namespace {

using server_test::ServerFixture;

class DemoPlayersTest : public ServerFixture {};

TEST_F(DemoPlayersTest, SeedingFillsTheLeaderboardWithValidPlayersAndSeedingAgainAddsNothing) {
    std::string report;
    std::string error;
    ASSERT_TRUE(_server->SeedDemoPlayers(50, report, error)) << error;
    EXPECT_EQ(report, "seeded 50 demo players: 50 new, 0 already there");

    const auto reader = SignUpAnonymous();
    const auto board = Get("leaderboard", reader.idToken);
    ASSERT_EQ(board.status, 200) << board.text;
    ASSERT_EQ(board.body.size(), 50u);
    std::set<std::string> names;
    std::set<int64_t> scores;
    std::set<int> skins;
    for (const auto& [uid, entry] : board.body.items()) {
        // Every entry is one the rules would take from its own player.
        EXPECT_EQ(entry.value("UserId", ""), uid);
        EXPECT_LE(entry.value("UserName", "").size(), 32u);
        EXPECT_GE(entry.value("HighScore", -1), 0);
        EXPECT_GE(entry.value("CharacterSkin", -1), 0);
        // The fallback 9 lies above the limit, just as -1 lies below it in the checks before, so a
        // missing field fails instead of passing unnoticed.
        EXPECT_LE(entry.value("CharacterSkin", 9), 3);
        names.insert(entry.value("UserName", ""));
        scores.insert(entry.value("HighScore", int64_t{0}));
        skins.insert(entry.value("CharacterSkin", 0));
    }
    // The bounds sit below 50 because generated names and scores may repeat now and then.
    EXPECT_GT(names.size(), 40u) << "varied names";
    EXPECT_GT(scores.size(), 45u) << "varied scores";
    EXPECT_EQ(skins.size(), 4u) << "every skin worn by someone";

    // Again, and after a restart with a larger count: only the missing players are added, and
    // the first fifty keep their entries.
    ASSERT_TRUE(_server->SeedDemoPlayers(50, report, error)) << error;
    EXPECT_EQ(report, "seeded 50 demo players: 0 new, 50 already there");
    Restart();
    ASSERT_TRUE(_server->SeedDemoPlayers(60, report, error)) << error;
    EXPECT_EQ(report, "seeded 60 demo players: 10 new, 50 already there");
    // The token was issued before the restart, so this read also relies on it staying valid across
    // one.
    const auto again = Get("leaderboard", reader.idToken);
    ASSERT_EQ(again.body.size(), 60u);
    for (const auto& [uid, entry] : board.body.items())
        EXPECT_EQ(again.body[uid], entry) << uid;
    // The demo accounts have no password: nobody signs in as one.
    const auto demo = server::DemoPlayers::Make(0);
    // Make counts from zero but the uid counts from one: index 0 gives 0001.
    EXPECT_EQ(demo.uid, "demo-player-0001");
    EXPECT_EQ(Accounts("signInWithPassword",
                       {{"email", demo.uid + "@players.pawbolt.example"}, {"password", demo.uid}})
                  .status,
              400);
}

TEST_F(DemoPlayersTest, AStoppedServerCannotBeSeeded) {
    _server->Stop();
    std::string report;
    std::string error;
    EXPECT_FALSE(_server->SeedDemoPlayers(5, report, error));
    EXPECT_EQ(error, "the server is not running");
}

} // namespace
