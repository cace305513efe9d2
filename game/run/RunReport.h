#pragma once

#include "engine/core/Component.h"

/// Adds the run's figures to the run report (--report FILE): distance run, score, run coins,
/// hit points, deaths and the difficulty step reached.
class RunReport final : public engine::Component {
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void CountDeath() { ++_deaths; }

    float _startX = 0.0f;
    float _farthestX = 0.0f;
    int _deaths = 0;
    bool _subscribed = false;
};
