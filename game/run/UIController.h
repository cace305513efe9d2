#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "game/run/ResultScreenInfo.h"

#include <optional>

namespace engine {
class GameObject;
class Text;
} // namespace engine

class BoostSlider;
class GameController;
class CharacterState;
class InitManager;
class Score;

/// The run's interface hub: the score and hit point labels, the on-screen controls, the start of
/// the run when the intro ride reaches its mark, and the end of the run when the hero is dead.
class UIController final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<Score> ScoreUI;
    engine::Ref<::BoostSlider> BoostSlider;
    engine::Ref<engine::Text> HpLeft;
    engine::Ref<engine::GameObject> Controls;
    engine::Ref<InitManager> _initMgr;

    /// The run is over and no continue follows.
    engine::Event<> SaveNewPlayerInfo;
    /// Raised after every pause toggle with the new paused state.
    engine::Event<bool> GamePauseState;

    void StartGame();
    void SetScore(double val);
    void SetHp(float val);
    /// A boost particle arrived: one part of the boost meter fills.
    void AddBoostMeterValue();
    /// Where the boost meter is now, in world units (the middle of its rectangle on the screen,
    /// taken into the world by the main camera); the origin without a meter or a camera.
    engine::Vector2 GetBoostSliderPosition() const;
    /// The hero fell out of the world.
    void ShowRestartMenu();
    void RunEnded() { PublishNewPlayerInfo(); }
    void PublishNewPlayerInfo() { SaveNewPlayerInfo.Invoke(); }
    bool runEnded() const { return _runEnded; }
    /// Opens the result screen with the run's figures (kept for the screen and the run report).
    void ShowResultScreen(const ResultScreenInfo& info) { _result = info; }
    const std::optional<ResultScreenInfo>& resultShown() const { return _result; }

    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<GameController> _gameController;
    engine::Ref<CharacterState> _charState;
    int _curCoinsSavesCount = 0;
    bool _runEnded = false;
    std::optional<ResultScreenInfo> _result;
};
