#pragma once

#include "engine/core/Component.h"

#include <string>
#include <vector>

/// Adds the run's figures to the run report (--report FILE): distance run, score, run coins,
/// hit points, hits taken, deaths, the difficulty step reached, the patterns placed by
/// difficulty (rewards among them), the pick-ups spawned and collected, the magnets and shields
/// taken, the boosts started and, with the autopilot, its presses.
class RunReport final : public engine::Component {
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    int hitsTaken() const { return _hits; }
    int deaths() const { return _deaths; }
    float distance() const { return _farthestX - _startX; }

private:
    void CountDeath();

    /// Where the first deaths happened, for designers: the pattern there and its x in it.
    struct DeathPlace {
        float x = 0.0f;
        std::string pattern;
        float inPattern = 0.0f;
        /// Real seconds since the run started, the score and the difficulty step then.
        float seconds = 0.0f;
        int score = 0;
        int step = 0;
    };
    static constexpr std::size_t kKeptDeaths = 20;
    std::vector<DeathPlace> _deathPlaces;

    float _startX = 0.0f;
    double _startedAt = -1.0;
    float _farthestX = 0.0f;
    float _lastHp = 0.0f;
    int _deaths = 0;
    int _hits = 0;
    bool _shielded = false;
    bool _subscribed = false;
};
