#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"

#include <vector>

namespace engine {
class Image;
class RectTransform;
class Text;
} // namespace engine

/// An animated on/off switch (the settings screen's sound and music): the knob slides to its
/// side in 0.1 s, the switch images fade to the on or off tint, and the on or off caption shows.
class FrontendToggleButton final : public engine::Component {
public:
    static constexpr float animDuration = 0.1f;

    // Set in the scene.
    engine::Ref<engine::RectTransform> toggle;
    engine::Color settingToggleBgOn{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color settingToggleBgOff{1.0f, 1.0f, 1.0f, 0.0f};
    engine::Ref<engine::Text> OnText;
    engine::Ref<engine::Text> OffText;
    std::vector<engine::Ref<engine::Image>> SwitchOnOffImages;
    bool currentState = true;
    engine::Vector2 togglePositionOff{-70.0f, -3.5f};
    engine::Vector2 togglePositionOn{60.0f, -3.5f};

    /// Raised by ChangeState with the new state.
    engine::Event<bool> StateChanged;

    /// The player pressed the switch: flips it, plays "Toggle" and raises StateChanged.
    void ChangeState();
    /// Sets the state without sound or event.
    void SetState(bool value);
    void Show();
    void Hide();

    void Awake() override;

private:
    void GoTo(bool on);
    engine::Routine ToggleMoveIE(engine::Vector2 moveTo);
    engine::Routine FadeImages(engine::Color to);
};
