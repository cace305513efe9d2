#include "game/more_games/GameItem.h"

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/net/Links.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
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
    if (GameName) {
        GameName->SetText(data->name);
        FitName();
    }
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

void GameItem::FitName() {
    if (_nameSize == 0)
        _nameSize = GameName->fontSize();
    // A name from the catalogue may be longer than the card is wide: rather than wrapping into a
    // second line that the label cuts off, its letters get smaller until it fits on one.
    const engine::RectTransform* label = GameName->rectTransform();
    if (label == nullptr)
        return;
    // Measured at the entry's full size (it may be popping in from nothing now: letters measured
    // at a tiny size come out far too wide), with a few percent to spare, as widths move a little
    // with the size the letters are drawn at.
    const float width = label->rect().width * 0.96f;
    const engine::Vector3 scale = transform().localScale();
    transform().SetLocalScale({1.0f, 1.0f, 1.0f});
    int size = _nameSize;
    GameName->SetFontSize(size);
    while (size > MIN_NAME_SIZE && GameName->preferredWidth() > width)
        GameName->SetFontSize(--size);
    transform().SetLocalScale(scale);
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
