#pragma once

#include "server/core/Storage.h"
#include "server/database/DatabaseTree.h"

#include <cstdint>
#include <string>

namespace server {

/// Made-up players for demos and measurements: accounts and leaderboard entries with varied
/// names, scores and skins. The same count always makes the same players (ids "demo-player-0001"
/// and up, names, scores and skins drawn from a fixed seed), so seeding twice adds nothing and
/// rewrites the entries with the values they already had; a larger count adds the missing ones.
/// The accounts have no e-mail and no password: nobody can sign in as a demo player.
class DemoPlayers {
public:
    struct Result {
        int asked = 0;
        int added = 0;   ///< accounts that were not there before
        int present = 0; ///< accounts that were already there
    };

    /// The id, name, score and skin of demo player `index` (0-based).
    struct Player {
        std::string uid;
        std::string name;
        int64_t score = 0;
        int skin = 0;
    };
    [[nodiscard]] static Player Make(int index);

    /// Writes `count` demo players. Needs the accounts table (a started server has it); the caller
    /// holds the storage lock. Throws StorageError when SQLite fails (nothing of the failed step
    /// is kept).
    static Result Seed(Storage& storage, DatabaseTree& tree, int count, int64_t nowMs);
    /// One line for the operator: "seeded 50 demo players: 50 new, 0 already there".
    [[nodiscard]] static std::string Describe(const Result& result);
};

} // namespace server
