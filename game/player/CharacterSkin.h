#pragma once

namespace ZorvGames::InnerPlayer {

/// The hero's skins. The integer values are stored in the player record and in leaderboard
/// entries, so they never change.
enum class CharacterSkin : int {
    MainCat = 0,
    Catpire = 1,
    HeroCat = 2,
    WendyCat = 3,
};

} // namespace ZorvGames::InnerPlayer
