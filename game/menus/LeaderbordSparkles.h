#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class RectTransform;
} // namespace engine

/// The first place's particle effect on the leaderboard: stars around the gold medal that
/// twinkle one after another (each grows, turns and shrinks away in turn) while it plays. It
/// lives in the interface, so it scrolls and clips with its row, which a world effect would not.
class LeaderbordSparkles final : public engine::Component {
public:
    /// Seconds of one star's twinkle.
    static constexpr float TWINKLE_SECONDS = 1.1f;

    // Set in the scene: the star pictures, hidden until it plays.
    std::vector<engine::Ref<engine::RectTransform>> stars;

    void Play();
    void Stop();
    bool isPlaying() const { return _playing; }

    void Awake() override;
    void Update() override;

private:
    void Hide();

    bool _playing = false;
    float _time = 0.0f;
};
