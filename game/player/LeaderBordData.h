#pragma once

#include <cstdint>
#include <string>

/// One entry of the cloud leaderboard, stored under the player's account id. The key order of
/// its JSON form is the field order.
struct LeaderBordData {
    std::string UserId;
    std::string UserName;
    std::int64_t HighScore = 0;
    /// A CharacterSkin value.
    int CharacterSkin = 0;

    template <class V> void VisitFields(V& v) {
        v("UserId", UserId);
        v("UserName", UserName);
        v("HighScore", HighScore);
        v("CharacterSkin", CharacterSkin);
    }
};
