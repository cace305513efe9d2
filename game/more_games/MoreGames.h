#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class RectTransform;
} // namespace engine

namespace Zorv::Tools::MoreGames {

struct APIGames;
class GameData;
class GameItem;

/// The more-games grid's controller: asks GamesLoader for the catalogue and keeps one entry
/// (GameItem, made from ItemPrefab under Grid) per game, except this game itself. Entries are built
/// on the first successful load after it is enabled (new data, or an empty grid); a load from the
/// cache into a filled grid only refreshes gamesData. Results go out through OnDataSucces(isNew)
/// and OnDataError(text); an error leaves the grid as it was.
class MoreGames : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::GameObject> LoadingIndicator;
    engine::Ref<engine::RectTransform> Grid;
    engine::Prefab ItemPrefab;
    /// This game's own name in the catalogue: never listed.
    std::string CurrentGameName = "PawBolt";

    std::vector<std::shared_ptr<GameData>> gamesData;
    std::vector<engine::Ref<GameItem>> gamesItems;
    engine::Event<bool> OnDataSucces;
    engine::Event<std::string> OnDataError;

    /// Shows the loading indicator and asks for the catalogue (the screen calls it when enabled,
    /// and its retry button again).
    void LoadGames();
    virtual void OnDataLoaded(const APIGames& games, bool isNew);
    virtual void OnDataLoadError(const std::string& error);

    void UpdateGamesData(const APIGames& games);
    void UpdateGamesItems();
    /// Destroys every entry (not placed by hand) whose game is no longer in the catalogue.
    void RemoveOldItems();
    void AddGameItem(const std::shared_ptr<GameData>& _game);
    void CreateGamesItems();
    void ClearGamesItems();
    static void UniversalDestroy(engine::GameObject* _object);

    /// A load is under way (the indicator shows).
    bool isLoading() const { return _loading; }
    /// The last load's error; empty after a success.
    const std::string& lastError() const { return _lastError; }

private:
    /// Every GameItem under Grid, inactive ones included.
    std::vector<engine::Ref<GameItem>> ItemsUnderGrid() const;

    bool _loading = false;
    std::string _lastError;
};

} // namespace Zorv::Tools::MoreGames
