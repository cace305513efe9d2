#pragma once

namespace ZorvGames::InnerPlayer {
class PlayerLocalSettings;
}

namespace Zorv::Audio {

/// The player's own sound switches (music on/off, effects on/off in the player record) applied to
/// the mixer groups "Music" and "SFX": volume 1 when on, 0 when off, as the settings screen and
/// the pause menu set them. The sound system applies them when it starts and again whenever the
/// progress manager hands out a new record (a cloud merge), so a player who turned the music off
/// does not hear it on the next start before opening the settings. Main thread only.
class PlayerSoundSettings {
public:
    static void Apply(const ZorvGames::InnerPlayer::PlayerLocalSettings& settings);
};

} // namespace Zorv::Audio
