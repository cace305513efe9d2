/*
 * Checks how the server answers ordered, ranged, limited and counted reads of the leaderboard, and
 * which entries its rules let a player write. The fixture signs up three players, each writing an
 * entry with their own token, and the tests then send raw query strings over HTTP. Filtered
 * answers are compared as lists of names sorted by score, while refusals are compared by status
 * and, for queries, by exact message. Scores 10, 30 and 50 leave gaps, so a wrong bound changes
 * the result.
 */
#include "tests/server/support/ServerFixture.h"

#include <algorithm>
#include <map>

namespace {

using server_test::ServerFixture;

/// Several players with their own entries, queried the way the leaderboard screen asks.
class LeaderboardQueryTest : public ServerFixture {
protected:
    // The base SetUp must run first, since the sign-ups below need a running server and client.
    // Each entry goes under its owner's uid with that player's token, as the write rules demand.
    void SetUp() override {
        ServerFixture::SetUp();
        for (const auto& [name, score] :
             std::vector<std::pair<std::string, int>>{{"Ann", 10}, {"Bob", 50}, {"Cid", 30}}) {
            const auto player = SignUpAnonymous();
            _names[player.uid] = name;
            _tokens.push_back(player.idToken);
            ASSERT_EQ(Put("leaderboard/" + player.uid, player.idToken, Entry(player.uid, name, score)).status,
                      200);
        }
    }

    /// The names of the answer's entries, highest score first (the answer itself has no order).
    std::vector<std::string> Names(const Answer& answer) {
        // Sorting through reverse iterators puts the largest pair first: 10 Ann, 50 Bob, 30 Cid
        // becomes Bob, Cid, Ann. Equal scores would fall back to the name, also in descending
        // order.
        std::vector<std::pair<int64_t, std::string>> entries;
        for (const auto& [uid, entry] : answer.body.items())
            entries.emplace_back(entry["HighScore"].get<int64_t>(), entry["UserName"].get<std::string>());
        std::sort(entries.rbegin(), entries.rend());
        std::vector<std::string> names;
        for (const auto& [score, name] : entries)
            names.push_back(name);
        return names;
    }

    // Reads as the first player, Ann. The text goes into the URL unchanged, so quotes and dollar
    // signs must already be percent-encoded.
    Answer Query(const std::string& query) { return Get("leaderboard", _tokens[0], query); }

    // Maps uid to name. Uids are made by the server, so the map's order says nothing about the
    // order of sign-up.
    std::map<std::string, std::string> _names;
    // Tokens in sign-up order: index 0 is Ann, 1 is Bob, 2 is Cid.
    std::vector<std::string> _tokens;
};

TEST_F(LeaderboardQueryTest, OrderedQueriesPickTheRightEntries) {
    struct Case {
        const char* query;
        std::vector<std::string> names;
    };
    // %22 is a quote and %24 a dollar sign, so the orderBy values decode to "HighScore" and
    // "$key". Bounds are inclusive: startAt=30 keeps Cid. limitToLast=2 takes the high end of 10,
    // 30, 50 and so gives Cid and Bob, while limitToFirst=1 gives Ann. The $key case asks for as
    // many entries as exist, because the uids, and so their order, differ on each run.
    const Case cases[] = {
        {"orderBy=%22HighScore%22&endAt=3.4e38&limitToLast=2", {"Bob", "Cid"}},
        {"orderBy=%22HighScore%22&startAt=30&limitToFirst=2147483647", {"Bob", "Cid"}},
        {"orderBy=%22HighScore%22&limitToFirst=1", {"Ann"}},
        {"orderBy=%22HighScore%22&startAt=11&endAt=49", {"Cid"}},
        {"orderBy=%22HighScore%22&equalTo=50", {"Bob"}},
        {"orderBy=%22HighScore%22&startAt=51", {}},
        {"orderBy=%22HighScore%22", {"Bob", "Cid", "Ann"}},
        {"orderBy=%22%24key%22&limitToFirst=3", {"Bob", "Cid", "Ann"}},
    };
    for (const auto& c : cases) {
        const auto answer = Query(c.query);
        ASSERT_EQ(answer.status, 200) << c.query << ": " << answer.text;
        // A query that matches nothing answers JSON null rather than an empty object, so this case
        // is checked apart from the names.
        if (c.names.empty()) {
            EXPECT_TRUE(answer.body.is_null()) << c.query << ": " << answer.text;
            continue;
        }
        EXPECT_EQ(Names(answer), c.names) << c.query;
    }
}

TEST_F(LeaderboardQueryTest, CountAnswersHowManyEntriesAQueryMatchesAndKeepsTheReadRule) {
    struct Case {
        const char* query;
        int64_t count;
    };
    // 30.000000000000004 is the next double above 30. It leaves out Cid's 30 and counts Bob alone,
    // which shows that bounds are compared at full double precision and not rounded to whole
    // numbers. A count of nothing is the number 0, unlike the plain query's null.
    const Case cases[] = {
        {"orderBy=%22HighScore%22&startAt=30&count=true", 2},
        {"orderBy=%22HighScore%22&startAt=30.000000000000004&count=true", 1},
        {"orderBy=%22HighScore%22&equalTo=10&count=true", 1},
        {"orderBy=%22HighScore%22&startAt=51&count=true", 0},
        {"orderBy=%22HighScore%22&count=true", 3},
        {"orderBy=%22%24key%22&count=true", 3},
    };
    for (const auto& c : cases) {
        const auto answer = Query(c.query);
        ASSERT_EQ(answer.status, 200) << c.query << ": " << answer.text;
        ASSERT_TRUE(answer.body.is_number_integer()) << c.query << ": " << answer.text;
        EXPECT_EQ(answer.body.get<int64_t>(), c.count) << c.query;
    }
    // count=false is the plain query.
    EXPECT_EQ(Names(Query("orderBy=%22HighScore%22&startAt=30&count=false")),
              (std::vector<std::string>{"Bob", "Cid"}));

    // The count field plays no part here; each entry is matched by index with the message below,
    // so both arrays must keep the same order and length.
    const Case refused[] = {
        {"count=true", 0},
        {"orderBy=%22HighScore%22&limitToLast=2&count=true", 0},
        {"orderBy=%22HighScore%22&count=yes", 0},
    };
    const char* messages[] = {"count needs an ordered query (orderBy)",
                              "count cannot be combined with limitToFirst or limitToLast",
                              "count must be true or false"};
    for (size_t i = 0; i < std::size(refused); ++i) {
        const auto answer = Query(refused[i].query);
        EXPECT_EQ(answer.status, 400) << refused[i].query;
        EXPECT_EQ(answer.body.value("error", ""), messages[i]) << refused[i].query;
    }
    // Counting reads the entries' number, so it needs the same read right as the query itself.
    EXPECT_EQ(Get("leaderboard", "", "orderBy=%22HighScore%22&count=true").status, 401);
}

TEST_F(LeaderboardQueryTest, LaterScoresMoveEntriesInTheIndex) {
    // The map is keyed by uid, so Ann is found by value. The result is used without an end check
    // because SetUp has put her there.
    const auto ann =
        std::find_if(_names.begin(), _names.end(), [](const auto& e) { return e.second == "Ann"; })->first;
    // Ann's own token: the fixture made the players in the order Ann, Bob, Cid.
    ASSERT_EQ(Put("leaderboard/" + ann + "/HighScore", _tokens[0], 99).status, 200);
    // 99 now beats Bob's 50, so the last place by score goes to Ann. It would still be Bob if the
    // index kept her old 10.
    EXPECT_EQ(Names(Query("orderBy=%22HighScore%22&limitToLast=1")), std::vector<std::string>{"Ann"});
    ASSERT_EQ(Delete("leaderboard/" + ann, _tokens[0]).status, 200);
    // With Ann's entry gone, 30 and 50 remain and Bob is last again; a stale index row would show
    // up here.
    EXPECT_EQ(Names(Query("orderBy=%22HighScore%22&limitToLast=1")), std::vector<std::string>{"Bob"});
}

TEST_F(LeaderboardQueryTest, QueriesTheServiceCannotServeAreRefusedWithItsMessages) {
    struct Case {
        const char* query;
        const char* error;
    };
    // The messages are compared in full, since a client may depend on their wording.
    // orderBy=HighScore fails because its value lacks the JSON quotes, and $value is reported
    // under the name .value.
    const Case cases[] = {
        {"orderBy=%22CharacterSkin%22&limitToFirst=1",
         "Index not defined, add \".indexOn\": \"CharacterSkin\", for path \"/leaderboard\", to the rules"},
        {"orderBy=%22%24value%22",
         "Index not defined, add \".indexOn\": \".value\", for path \"/leaderboard\", to the rules"},
        {"orderBy=HighScore", "orderBy must be a valid JSON encoded path"},
        {"limitToFirst=2", "orderBy must be defined when other query parameters are defined"},
        {"orderBy=%22HighScore%22&limitToFirst=-1", "limitToFirst must be a non-negative integer"},
        {"orderBy=%22HighScore%22&limitToFirst=1&limitToLast=1",
         "limitToFirst and limitToLast cannot both be set"},
    };
    for (const auto& c : cases) {
        const auto answer = Query(c.query);
        EXPECT_EQ(answer.status, 400) << c.query;
        EXPECT_EQ(answer.body.value("error", ""), c.error) << c.query << ": " << answer.text;
    }
}

TEST_F(LeaderboardQueryTest, EntriesThatBreakTheRulesAreRefused) {
    // A fourth player, who has no entry yet, so the refused writes start from an empty place.
    const auto player = SignUpAnonymous();
    const std::string path = "leaderboard/" + player.uid;
    struct Case {
        const char* what;
        nlohmann::json entry;
    };
    // Each entry breaks one rule and is otherwise valid, so a refusal points at that rule. The
    // numbers sit just past the limits: 33 characters where 32 are allowed, skin 4 where 3 is the
    // highest, score -1 where 0 is the lowest.
    const Case cases[] = {
        {"negative score", Entry(player.uid, "Dee", -1)},
        {"score as text",
         {{"UserId", player.uid}, {"UserName", "Dee"}, {"HighScore", "5"}, {"CharacterSkin", 0}}},
        {"name of 33 characters", Entry(player.uid, std::string(33, 'n'), 5)},
        {"skin out of range", Entry(player.uid, "Dee", 5, 4)},
        {"fractional skin",
         {{"UserId", player.uid}, {"UserName", "Dee"}, {"HighScore", 5}, {"CharacterSkin", 1.5}}},
        {"another player's id", Entry("someone-else", "Dee", 5)},
        {"missing skin", {{"UserId", player.uid}, {"UserName", "Dee"}, {"HighScore", 5}}},
        {"extra field",
         {{"UserId", player.uid},
          {"UserName", "Dee"},
          {"HighScore", 5},
          {"CharacterSkin", 0},
          {"Admin", true}}},
    };
    for (const auto& c : cases) {
        const auto answer = Put(path, player.idToken, c.entry);
        EXPECT_EQ(answer.status, 401) << c.what << ": " << answer.text;
    }
    // Null shows that none of the refused writes left anything behind.
    EXPECT_TRUE(Get(path, player.idToken).body.is_null());

    // The same limits from the inside: 32 characters, score 0 and skin 3 are all accepted.
    ASSERT_EQ(Put(path, player.idToken, Entry(player.uid, std::string(32, 'n'), 0, 3)).status, 200);
    EXPECT_EQ(Put(path + "/HighScore", player.idToken, -5).status, 401);
    EXPECT_EQ(Put(path + "/CharacterSkin", player.idToken, 2).status, 200);
    EXPECT_EQ(Delete(path + "/UserName", player.idToken).status, 401); // the entry would lose a field
    // Of the three changes above only the skin, from 3 to 2, took effect; the refused score and
    // the refused removal left no trace.
    EXPECT_EQ(Get(path, player.idToken).body, Entry(player.uid, std::string(32, 'n'), 0, 2));
}

} // namespace
