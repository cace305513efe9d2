/*
 * Gives each store its exact text; None and a number outside the enumeration both come out as
 * "None".
 */
#include "game/more_games/PlatformData.h"

namespace Zorv::Tools::MoreGames {

std::string_view PlatformName(Platform platform) {
    switch (platform) {
    case Platform::AppStore:
        return "AppStore";
    case Platform::GooglePlay:
        return "GooglePlay";
    case Platform::tvOS_AppStore:
        return "tvOS_AppStore";
    case Platform::None:
        break;
    }
    return "None";
}

} // namespace Zorv::Tools::MoreGames
