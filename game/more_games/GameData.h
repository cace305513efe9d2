#pragma once

#include "game/more_games/APIGames.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture;
}

namespace Zorv::Tools::MoreGames {

/// One game of the catalogue, ready for the grid: its name, the link of this build's store (empty
/// when the game is not in it), the icon's address, the downloaded icon and its texture. Made by
/// Create, which starts the icon's download; a record dropped before the icon arrives is simply
/// not filled. Main thread only.
class GameData : public std::enable_shared_from_this<GameData> {
public:
    std::string name;
    std::string link;
    std::string iconUrl;
    std::vector<PlatformData> platforms;
    /// The downloaded icon's bytes; null until downloaded (and when the download failed).
    std::shared_ptr<const std::string> iconData;
    /// Why the icon cannot be shown; empty while it can (or is still on its way).
    std::string iconError;

    /// A record of a catalogue game; starts LoadIcon.
    static std::shared_ptr<GameData> Create(const APIGameItem& game);
    /// A record without a download (tests, and entries placed by hand).
    GameData() = default;

    /// The link of the first store record whose name, with spaces written as '_', is this
    /// build's store (CURRENT_PLATFORM); empty when none is.
    std::string CurrentPlatformLink() const;
    /// Downloads the icon into iconData and makes the texture from it.
    void LoadIcon();
    /// The icon's texture, made from iconData on first use; null without a usable icon.
    const std::shared_ptr<engine::Texture>& iconTexture();

private:
    std::shared_ptr<engine::Texture> _iconTexture;
};

} // namespace Zorv::Tools::MoreGames
