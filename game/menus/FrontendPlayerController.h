#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Armature;
} // namespace engine

/// A menu cat that reacts to taps: it plays its hit animation once and then idles again.
class FrontendPlayerController final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::Armature> _armatureComponent;

    void PlayTapAnimation();
    bool tapPlaying() const { return _hitState; }

    void Awake() override;

private:
    engine::Routine PlayIdleAnimation(float seconds);
    /// The tap animation runs (its state is the armature's while it plays).
    bool _hitState = false;
};
