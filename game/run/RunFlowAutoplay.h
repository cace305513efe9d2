#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class UIController;
class SaveMeScreen;
class ResultScreen;

/// With --autoplay, plays the run's panels as a player would: on the save-me offer it pays
/// with coins when the balance covers the price, else watches the video once a run, else says
/// no thanks; on the result screen it continues. Each press waits a moment of real time, as a
/// player reads the panel first.
class RunFlowAutoplay final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<UIController> _ui;
    engine::Ref<SaveMeScreen> _saveMe;
    engine::Ref<ResultScreen> _result;
    /// Real seconds a panel is looked at before the press.
    float readTime = 0.8f;

    void Update() override;

private:
    float _saveMeShownFor = 0.0f;
    float _resultShownFor = 0.0f;
    bool _triedVideo = false;
};
