/*
 * Makes players from their index alone and stores each one twice: as a row in the accounts table
 * and as an entry under "leaderboard" in the tree. The account rows are committed first, then the
 * collected entries go to the tree in one batch. A rerun leaves existing accounts as they are but
 * replaces their leaderboard entries.
 */
#include "server/database/DemoPlayers.h"

#include <cstdio>
#include <random>
#include <sqlite3.h>

namespace server {

namespace {

// Names are picked by a draw modulo the array size, so adding, removing or reordering names here
// or in SECOND changes the players that existing ids get.
constexpr const char* FIRST[] = {"Milo",   "Luna",    "Oscar", "Nala",   "Simba",   "Cleo",
                                 "Felix",  "Misty",   "Tiger", "Pixel",  "Mochi",   "Biscuit",
                                 "Ziggy",  "Pepper",  "Olive", "Shadow", "Ginger",  "Nori",
                                 "Toffee", "Pumpkin", "Jinx",  "Sushi",  "Waffles", "Echo"};
constexpr const char* SECOND[] = {"Dash",    "Paws",  "Whisker", "Bolt",   "Purr", "Tail",
                                  "Pounce",  "Zoom",  "Sprint",  "Leap",   "Claw", "Meow",
                                  "Rooftop", "Comet", "Flash",   "Skipper"};

/// Raw draws of the engine below are the same on every platform (the distributions of the
/// standard library are not), so a seed always makes the same players.
uint32_t Draw(std::mt19937& random, uint32_t below) { return random() % below; }

} // namespace

DemoPlayers::Player DemoPlayers::Make(int index) {
    // A new engine per index keeps player 5 the same whether 10 or 1000 are made. Unsigned
    // arithmetic lets a large index wrap instead of overflowing.
    std::mt19937 random(static_cast<uint32_t>(20261224u + static_cast<uint32_t>(index) * 7919u));
    Player player;
    char uid[32];
    std::snprintf(uid, sizeof(uid), "demo-player-%04d", index + 1);
    player.uid = uid;
    player.name =
        std::string(FIRST[Draw(random, std::size(FIRST))]) + SECOND[Draw(random, std::size(SECOND))];
    // A few numbered names, as players pick them.
    if (Draw(random, 3) == 0)
        player.name += std::to_string(1 + Draw(random, 99));
    // Most players score a few thousand; a few reach far more, as on a real leaderboard.
    const uint32_t band = Draw(random, 10);
    // Bands 0-5 give 200..4999, 6-8 give 5000..19999 and 9 gives 20000..59999.
    player.score = band < 6   ? 200 + Draw(random, 4800)
                   : band < 9 ? 5000 + Draw(random, 15000)
                              : 20000 + Draw(random, 40000);
    player.skin = static_cast<int>(Draw(random, 4));
    return player;
}

DemoPlayers::Result DemoPlayers::Seed(Storage& storage, DatabaseTree& tree, int count, int64_t nowMs) {
    Result result;
    result.asked = count;
    std::vector<std::pair<TreePath, nlohmann::json>> entries;
    {
        Transaction transaction(storage);
        auto insert = storage.Prepare(
            "INSERT OR IGNORE INTO accounts (uid, email, password_hash, display_name, created_at, "
            "last_login_at, password_updated_at, valid_since) VALUES (?, NULL, NULL, ?, ?, ?, 0, ?)");
        for (int i = 0; i < count; ++i) {
            const Player player = Make(i);
            insert.Reset();
            // The fifth value, valid_since, is in seconds; the two times before it are in
            // milliseconds.
            insert.Bind(1, player.uid)
                .Bind(2, player.name)
                .Bind(3, nowMs)
                .Bind(4, nowMs)
                .Bind(5, nowMs / 1000);
            insert.Run();
            // An ignored insert changes 0 rows. Read this before another statement on the
            // connection replaces the count.
            if (sqlite3_changes(storage.Handle()) > 0)
                ++result.added;
            else
                ++result.present;
            entries.push_back({{"leaderboard", player.uid},
                               {{"UserId", player.uid},
                                {"UserName", player.name},
                                {"HighScore", player.score},
                                {"CharacterSkin", player.skin}}});
        }
        transaction.Commit();
    }
    // Runs after the block above has ended its transaction, because Write uses one of its own.
    tree.Write(entries);
    return result;
}

std::string DemoPlayers::Describe(const Result& result) {
    return "seeded " + std::to_string(result.asked) + " demo players: " + std::to_string(result.added) +
           " new, " + std::to_string(result.present) + " already there";
}

} // namespace server
