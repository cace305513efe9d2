#pragma once

#include "engine/core/Component.h"

#include <string>

/// Opens one of the run's panels once the run is under way, so that it can be looked at alone
/// (--show-panel NAME, with --screenshot): pause, popup, countdown, saveme, result, jump, crouch.
class RunPanelShowcase final : public engine::Component {
public:
    static inline std::string panel;
    /// Real seconds after the run has started.
    float delay = 1.0f;

    static bool IsKnown(const std::string& name);
    void Awake() override;
    void Update() override;

private:
    float _waited = 0.0f;
    bool _done = false;
};
