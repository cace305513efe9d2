#pragma once

namespace ZorvGames::InnerPlayer {

/// How far the player got through the tutorial. Stored as its integer in the player record.
enum class TutorialState : int {
    Start = 0,
    Jump = 1,
    Crouch = 2,
    End = 3,
};

} // namespace ZorvGames::InnerPlayer
