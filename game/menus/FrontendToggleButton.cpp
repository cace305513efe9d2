/*
 * Animates a two-state switch. A change goes through GoTo, which sets the state and captions at
 * once, stops the running animations and starts a colour fade and a knob slide from wherever both
 * stand. A press adds the sound and the event to this; setting the state from code adds neither.
 */
#include "game/menus/FrontendToggleButton.h"

#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/audio/SFXSounds.h"
#include "game/audio/SoundsAndMusicHolder.h"

#include <algorithm>

void FrontendToggleButton::Awake() {
    ExposeOperation("ChangeState", [this] { ChangeState(); });
}

void FrontendToggleButton::Show() { GoTo(true); }

void FrontendToggleButton::Hide() { GoTo(false); }

void FrontendToggleButton::GoTo(bool on) {
    currentState = on;
    if (OnText)
        OnText->SetEnabled(on);
    if (OffText)
        OffText->SetEnabled(!on);
    // After a quick second press the old routines would otherwise pull the same knob and images
    // the opposite way.
    StopAllRoutines();
    StartRoutine(FadeImages(on ? settingToggleBgOn : settingToggleBgOff));
    StartRoutine(ToggleMoveIE(on ? togglePositionOn : togglePositionOff));
}

void FrontendToggleButton::ChangeState() {
    const bool was = currentState;
    currentState = !currentState;
    if (was)
        Hide();
    else
        Show();
    Zorv::Audio::SoundsAndMusicHolder::PlaySound(PawBolt::Sounds::SFXSounds::ButtonToggle);
    StateChanged.Invoke(currentState);
}

void FrontendToggleButton::SetState(bool value) {
    if (value)
        Show();
    else
        Hide();
}

engine::Routine FrontendToggleButton::FadeImages(engine::Color to) {
    // A cross-fade in real time, alpha included.
    std::vector<engine::Color> from;
    // An empty reference still gets an entry, so that the indexes match those of the image list.
    for (const auto& image : SwitchOnOffImages)
        from.push_back(image ? image->color() : to);
    float timer = 0.0f;
    while (true) {
        timer += engine::Time::unscaledDeltaTime();
        // Clamped so that the last pass lands exactly on the target: 0.04 s gives 0.4, 0.13 s
        // gives 1.
        const float k = std::min(timer / animDuration, 1.0f);
        for (std::size_t i = 0; i < SwitchOnOffImages.size(); ++i)
            if (SwitchOnOffImages[i])
                SwitchOnOffImages[i]->SetColor(engine::Color::Lerp(from[i], to, k));
        if (k >= 1.0f)
            break;
        co_await engine::NextFrame{};
    }
}

engine::Routine FrontendToggleButton::ToggleMoveIE(engine::Vector2 moveTo) {
    if (!toggle)
        co_return;
    const engine::Vector2 from = toggle->anchoredPosition();
    float timer = 0.0f;
    while (timer < animDuration) {
        timer += engine::Time::deltaTime();
        const float k = std::min(timer / animDuration, 1.0f);
        // Checked again, as the knob may have gone during the wait for a frame.
        if (toggle)
            toggle->SetAnchoredPosition(from + (moveTo - from) * k);
        co_await engine::NextFrame{};
    }
}
