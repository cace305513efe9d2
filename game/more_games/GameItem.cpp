#include "game/more_games/GameItem.h"

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/Links.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "game/more_games/GameData.h"
#include "game/more_games/GamesLoader.h"

namespace Zorv::Tools::MoreGames {

void GameItem::Awake() {
    ExposeOperation("OnLinkClick", [this] { OnLinkClick(); });
}

void GameItem::Setup(std::shared_ptr<GameData> _data) {
    data = std::move(_data);
    if (data == nullptr)
        return;
    if (GameName)
        GameName->SetText(data->name);
    if (GameNameRichText)
        GameNameRichText->SetText(data->name);
    if (_noLinkNote)
        _noLinkNote->SetActive(data->link.empty());
    if (!RawImage)
        return;
    if (data->iconData == nullptr) {
        // The record's own download has not finished (or failed): fetch it for this entry.
        GamesLoader::LoadImage(data->iconUrl, RawImage);
        return;
    }
    const auto& texture = data->iconTexture();
    RawImage->SetTexture(texture);
    RawImage->SetColor(texture != nullptr ? engine::Color::white() : engine::Color{1.0f, 1.0f, 1.0f, 0.0f});
}

void GameItem::OnLinkClick() {
    if (data == nullptr)
        return;
    if (data->link.empty()) {
        engine::Log::Info(std::string(GamesLoader::LOG_TAG) + "\"" + data->name +
                          "\" is not in this build's store (" + std::string(PlatformName(CURRENT_PLATFORM)) +
                          "); nothing to open");
        return;
    }
    _lastOpened = data->link;
    if (engine::Status st = engine::Links::OpenURL(data->link); !st.ok())
        engine::Log::Warning(std::string(GamesLoader::LOG_TAG) + "cannot open " + data->link + ": " +
                             st.error());
}

} // namespace Zorv::Tools::MoreGames
