#pragma once

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

#include <map>
#include <string>
#include <vector>

namespace engine {
class Scene;
} // namespace engine

/// Plays the whole game with --autoplay, through the same controls a player presses: it waits
/// in "Startup", presses the run button in "Frontend" (every fifth visit it first opens the skin
/// carousel and wears the next owned skin, every third it visits the shop, every fourth the
/// settings, every second the leaderboard and the more-games screen; the intro comic is read through, or skipped once it offers a
/// skip), and after a run that ended it goes back to "Frontend". It lives on an object kept across loads and
/// adds a "flow" section to the run report: runs, the scenes visited in order and the time each scene took to
/// load.
class MenuAutopilot final : public engine::Component {
public:
    /// Seconds of real time on the main screen before the run button is pressed.
    static constexpr float MENU_WAIT = 1.0f;
    /// Seconds of real time between the steps in the skin carousel.
    static constexpr float STEP_WAIT = 0.4f;
    /// Seconds of real time after a run ended before the menus are loaded again.
    static constexpr float RUN_END_WAIT = 2.0f;
    /// Every this many visits of the menus the carousel is opened first.
    static constexpr int SKINS_EVERY = 5;
    /// Every this many visits the shop is opened first (a free video is watched when one is left
    /// and --ads-auto-close makes the ad close itself).
    static constexpr int SHOP_EVERY = 3;
    /// Every this many visits the settings are opened first (music off and on again).
    static constexpr int SETTINGS_EVERY = 4;
    /// Every this many visits the more-games screen is opened first (its entries are looked at,
    /// none is opened: that would start a browser).
    static constexpr int MORE_GAMES_EVERY = 2;
    /// Seconds of real time the catalogue may take to arrive before the autopilot goes back.
    static constexpr float CATALOGUE_TIMEOUT = 10.0f;
    /// Every this many visits the leaderboard is opened first (its answer awaited, the list
    /// scrolled down and up again).
    static constexpr int LEADERBOARD_EVERY = 2;
    /// Seconds of real time a free-coins video may take before the autopilot gives up on it.
    static constexpr float VIDEO_TIMEOUT = 60.0f;
    /// The scenes visited that the report lists one by one (the counts go on).
    static constexpr std::size_t LISTED_SCENES = 200;

    /// Makes the one autopilot of the process when --autoplay is on and none exists yet.
    static void EnsureForAutoplay();
    static MenuAutopilot* Instance();

    int runs() const { return _runs; }
    int frontendVisits() const { return _frontendVisits; }
    int skinsWorn() const { return _skinsWorn; }
    int shopVisits() const { return _shopVisits; }
    int videosWatched() const { return _videosWatched; }
    int settingsVisits() const { return _settingsVisits; }
    int leaderboardVisits() const { return _leaderboardVisits; }
    /// Rows the leaderboard showed on the autopilot's last visit.
    int leaderboardRows() const { return _leaderboardRows; }
    int comicsRead() const { return _comicsRead; }
    int moreGamesVisits() const { return _moreGamesVisits; }
    /// Entries the more-games grid held on the last visit.
    int moreGamesEntries() const { return _moreGamesEntries; }
    int comicsSkipped() const { return _comicsSkipped; }
    const std::vector<std::string>& scenesVisited() const { return _visited; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneChanged(const std::string& previous, engine::Scene& scene);
    void Begin(const std::string& scene);
    engine::Routine PlayFrontend();
    engine::Routine WearNextOwnedSkin();
    engine::Routine LeaveEndedRun();
    engine::Routine VisitShop();
    engine::Routine VisitSettings();
    engine::Routine VisitMoreGames();
    engine::Routine VisitLeaderboard();
    engine::Routine PassComic();
    static bool Press(const char* buttonName);

    struct LoadTimes {
        int count = 0;
        double total = 0.0;
        double longest = 0.0;
    };
    std::map<std::string, LoadTimes> _loads;
    std::map<std::string, int> _visits;
    std::vector<std::string> _visited;
    int _runs = 0;
    int _frontendVisits = 0;
    int _skinsWorn = 0;
    int _shopVisits = 0;
    int _videosWatched = 0;
    int _settingsVisits = 0;
    int _leaderboardVisits = 0;
    int _leaderboardRows = 0;
    int _comicsRead = 0;
    int _comicsSkipped = 0;
    int _moreGamesVisits = 0;
    int _moreGamesEntries = 0;
};
