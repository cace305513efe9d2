/*
 * Builds a grid record from a catalogue entry and fills in its icon later. Create copies the text
 * fields, picks the store link and starts the download through GamesLoader; the answer stores the
 * bytes and makes the texture from them. The texture is then kept, so later calls to iconTexture
 * reuse it.
 */
#include "game/more_games/GameData.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/more_games/GamesLoader.h"

#include <algorithm>

namespace Zorv::Tools::MoreGames {

std::shared_ptr<GameData> GameData::Create(const APIGameItem& game) {
    auto data = std::make_shared<GameData>();
    data->name = game.name;
    data->iconUrl = game.GetIconUrl();
    data->platforms = game.ParsePlatforms();
    // Searches the platforms filled just above, so it has to come after them.
    data->link = data->CurrentPlatformLink();
    data->LoadIcon();
    return data;
}

std::string GameData::CurrentPlatformLink() const {
    const std::string_view wanted = PlatformName(CURRENT_PLATFORM);
    for (const PlatformData& store : platforms) {
        std::string platform = store.platform;
        // Works on a copy, so the stored record keeps its spaces: "My Store" is compared as
        // "My_Store".
        std::replace(platform.begin(), platform.end(), ' ', '_');
        if (platform == wanted)
            return store.link;
    }
    return {};
}

void GameData::LoadIcon() {
    if (iconUrl.empty())
        return;
    // A weak pointer lets the record go while its download runs. It needs an owning shared_ptr, as
    // Create makes; on an object without one it is empty and the answer is dropped.
    std::weak_ptr<GameData> self = weak_from_this();
    GamesLoader::LoadImageData(iconUrl,
                               [self](std::shared_ptr<const std::string> bytes, const std::string& error) {
                                   auto game = self.lock();
                                   if (game == nullptr)
                                       return;
                                   if (bytes == nullptr) {
                                       game->iconError = error;
                                       return;
                                   }
                                   game->iconData = std::move(bytes);
                                   // Drops a texture made from earlier bytes, as iconTexture
                                   // builds only when there is none.
                                   game->_iconTexture.reset();
                                   game->iconTexture();
                               });
}

const std::shared_ptr<engine::Texture>& GameData::iconTexture() {
    // A failed conversion leaves its reason in iconError, which stops this branch from decoding
    // and warning again at each call.
    if (_iconTexture == nullptr && iconData != nullptr && iconError.empty()) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(iconData->data());
        _iconTexture = GamesLoader::ConvertToTexture({bytes, iconData->size()}, iconUrl, iconError);
        if (_iconTexture == nullptr)
            engine::Log::Warning(std::string(GamesLoader::LOG_TAG) + "the icon of \"" + name + "\" (" +
                                 iconUrl + ") stays empty: " + iconError);
    }
    return _iconTexture;
}

} // namespace Zorv::Tools::MoreGames
