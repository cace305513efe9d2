#pragma once

#include "game/cloud/ISocialProvider.h"

#include <optional>
#include <string>
#include <string_view>

namespace CustomSocialProviders {

/// The game service of a desktop build, where there is none to sign in to: ready at once, the id a
/// random one made for this installation on first use and kept in the player's preference store
/// (so it follows the player's data folder), the name from the setting "cloud.playerName" or else
/// the system's user name ($USER, $LOGNAME, else the user database). `--player-id ID` replaces the id for one run, to play as a second
/// device of the same player. Main thread only.
class DesktopSocialProvider final : public ISocialProvider {
public:
    /// Preference key of the installation's id.
    static constexpr std::string_view PLAYER_ID_KEY = "desktopPlayerId";
    /// Characters of a new id (letters and digits only, so it needs no replacing).
    static constexpr std::size_t ID_LENGTH = 20;
    /// Longest name taken (the leaderboard refuses longer ones), in bytes, cut at a whole character.
    static constexpr std::size_t MAX_NAME_BYTES = 32;
    static constexpr std::size_t MAX_REQUESTED_ID_LENGTH = 128;

    bool IsReady() override { return true; }
    std::optional<std::string> RetrieveSocialUserId() override;
    std::optional<std::string> RetrieveSocialUserName() override;

    /// Set by --player-id; empty keeps the installation's own id.
    static std::string requestedId;
    /// Null when `value` can be given to --player-id, else why not.
    static std::optional<std::string> CheckIdOption(std::string_view value);
    /// A name cut to MAX_NAME_BYTES without splitting a character, spaces around it removed.
    static std::string TrimName(std::string_view name);
};

} // namespace CustomSocialProviders
