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
/// carousel and wears the next owned skin), and after a run that ended it goes back to
/// "Frontend". It lives on an object kept across loads and adds a "flow" section to the run
/// report: runs, the scenes visited in order and the time each scene took to load.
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
    /// The scenes visited that the report lists one by one (the counts go on).
    static constexpr std::size_t LISTED_SCENES = 200;

    /// Makes the one autopilot of the process when --autoplay is on and none exists yet.
    static void EnsureForAutoplay();
    static MenuAutopilot* Instance();

    int runs() const { return _runs; }
    int frontendVisits() const { return _frontendVisits; }
    int skinsWorn() const { return _skinsWorn; }
    const std::vector<std::string>& scenesVisited() const { return _visited; }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneChanged(const std::string& previous, engine::Scene& scene);
    void Begin(const std::string& scene);
    engine::Routine PlayFrontend();
    engine::Routine WearNextOwnedSkin();
    engine::Routine LeaveEndedRun();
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
};
