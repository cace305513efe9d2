#include "game/menus/LeaderbordSparkles.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

void LeaderbordSparkles::Awake() { Hide(); }

void LeaderbordSparkles::Play() {
    _playing = true;
    _time = 0.0f;
}

void LeaderbordSparkles::Stop() {
    _playing = false;
    Hide();
}

void LeaderbordSparkles::Hide() {
    for (const auto& star : stars)
        if (star)
            star->transform().SetLocalScale({0.0f, 0.0f, 1.0f});
}

void LeaderbordSparkles::Update() {
    if (!_playing || stars.empty())
        return;
    // Real time: the menus' effects keep going whatever the game's time scale is.
    _time += engine::Time::unscaledDeltaTime();
    const float count = static_cast<float>(stars.size());
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (!stars[i])
            continue;
        // Each star has its turn in the cycle, a little after the one before.
        const float phase = std::fmod(_time / TWINKLE_SECONDS + static_cast<float>(i) / count, 1.0f);
        const float size = phase < 0.5f ? std::sin(phase * 2.0f * 3.14159265f) : 0.0f;
        stars[i]->transform().SetLocalScale({size, size, 1.0f});
        stars[i]->transform().SetLocalRotationZ(phase * 180.0f);
    }
}
