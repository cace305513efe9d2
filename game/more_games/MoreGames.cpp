/*
 * Fills the more-games grid from the catalogue and reports the outcome by events. LoadGames asks
 * the loader; a good answer replaces gamesData, takes stock of the entries under Grid and, for new
 * data or an empty grid, drops the stale entries before updating or adding the rest. Entries and
 * catalogue records are matched by game name, so the name acts as the key throughout. gamesItems
 * holds references only: the entries live in the scene and are removed through UniversalDestroy.
 */
#include "game/more_games/MoreGames.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "game/more_games/GameData.h"
#include "game/more_games/GameItem.h"
#include "game/more_games/GamesLoader.h"

#include <algorithm>

namespace Zorv::Tools::MoreGames {

void MoreGames::LoadGames() {
    if (LoadingIndicator)
        LoadingIndicator->SetActive(true);
    // Set before the request, because a cached answer runs OnDataLoaded inside LoadGamesData; set
    // afterwards, the flag would stay true once the load had ended.
    _loading = true;
    // The loader outlives scenes: an answer that arrives after this grid is gone goes nowhere.
    engine::Ref<MoreGames> self = this;
    GamesLoader::LoadGamesData(
        [self](const APIGames& games, bool isNew) {
            if (self)
                self->OnDataLoaded(games, isNew);
        },
        [self](const std::string& error) {
            if (self)
                self->OnDataLoadError(error);
        });
}

void MoreGames::OnDataLoaded(const APIGames& games, bool isNew) {
    _loading = false;
    _lastError.clear();
    if (LoadingIndicator)
        LoadingIndicator->SetActive(false);
    UpdateGamesData(games);
    // Read again from the scene, static entries included, so a grid holding only those does not
    // count as empty. Without a Grid the list is empty and the calls below add nothing.
    gamesItems = ItemsUnderGrid();
    if (isNew || gamesItems.empty()) {
        RemoveOldItems();
        UpdateGamesItems();
    }
    OnDataSucces.Invoke(isNew);
}

void MoreGames::OnDataLoadError(const std::string& error) {
    _loading = false;
    _lastError = error;
    // Offline (or with no catalogue host) nothing was asked: that is a state, not a fault.
    engine::Log::Write(GamesLoader::ROOT_LINK().empty() ? engine::LogLevel::Info : engine::LogLevel::Error,
                       std::string(GamesLoader::LOG_TAG) + "data error: " + error);
    if (LoadingIndicator)
        LoadingIndicator->SetActive(false);
    OnDataError.Invoke(error);
}

void MoreGames::UpdateGamesData(const APIGames& games) {
    // This game itself is not filtered out here; UpdateGamesItems and RemoveOldItems leave it out
    // by name.
    std::vector<std::shared_ptr<GameData>> data;
    data.reserve(games.games.size());
    for (const APIGameItem& game : games.games)
        data.push_back(GameData::Create(game));
    gamesData = std::move(data);
}

void MoreGames::UpdateGamesItems() {
    for (const auto& game : gamesData) {
        if (game == nullptr || game->name == CurrentGameName)
            continue;
        // The search also covers entries added earlier in this loop, and when several match, the
        // last one gets the data.
        GameItem* found = nullptr;
        for (const auto& item : gamesItems)
            if (item && item->data != nullptr && item->data->name == game->name)
                found = item.get();
        if (found != nullptr)
            found->Setup(game);
        else
            AddGameItem(game);
    }
}

void MoreGames::RemoveOldItems() {
    // Each entry is judged alone: a stale entry goes whatever the entries before it matched.
    std::vector<engine::Ref<GameItem>> kept;
    for (const auto& item : gamesItems) {
        if (!item)
            continue;
        // An entry without data matches no game and goes, unless it is static. An entry for this
        // game itself counts as stale too.
        const bool current =
            item->data != nullptr && std::any_of(gamesData.begin(), gamesData.end(), [&](const auto& game) {
                return game != nullptr && game->name == item->data->name && game->name != CurrentGameName;
            });
        if (current || item->isStatic)
            kept.push_back(item);
        else
            UniversalDestroy(&item->gameObject());
    }
    gamesItems = std::move(kept);
}

void MoreGames::AddGameItem(const std::shared_ptr<GameData>& _game) {
    if (!Grid || !ItemPrefab.build)
        return;
    engine::GameObject* go = engine::Resources::Instantiate(ItemPrefab, &Grid->transform());
    if (go == nullptr)
        return;
    go->SetName("[Game] " + _game->name);
    auto* item = go->GetComponent<GameItem>();
    if (item == nullptr) {
        engine::Log::Error(std::string(GamesLoader::LOG_TAG) + "the entry template makes no GameItem");
        UniversalDestroy(go);
        return;
    }
    item->Setup(_game);
    // Each new entry goes in front of the others: games A, B, C added in turn stand in the grid as
    // C, B, A, while gamesItems keeps the order of adding.
    go->transform().SetAsFirstSibling();
    gamesItems.push_back(item);
}

void MoreGames::CreateGamesItems() {
    if (!Grid)
        return;
    // Static entries survive the clearing, so the update refreshes those whose name matches and
    // builds new ones for the other games.
    ClearGamesItems();
    UpdateGamesItems();
}

void MoreGames::ClearGamesItems() {
    for (const auto& item : ItemsUnderGrid())
        if (item && !item->isStatic)
            UniversalDestroy(&item->gameObject());
    // Destruction waits for the end of the frame: what stays is what is not on its way out.
    gamesItems.clear();
    for (const auto& item : ItemsUnderGrid())
        if (item && item->isStatic)
            gamesItems.push_back(item);
}

void MoreGames::UniversalDestroy(engine::GameObject* _object) {
    if (_object != nullptr)
        engine::GameObject::Destroy(_object);
}

std::vector<engine::Ref<GameItem>> MoreGames::ItemsUnderGrid() const {
    std::vector<engine::Ref<GameItem>> items;
    if (!Grid)
        return items;
    for (GameItem* item : Grid->gameObject().GetComponentsInChildren<GameItem>(true))
        items.emplace_back(item);
    return items;
}

} // namespace Zorv::Tools::MoreGames
