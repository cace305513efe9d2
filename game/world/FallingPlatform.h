#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "game/world/IRecyclable.h"
#include "game/world/Platform.h"

namespace engine {
class Animator;
class GameObject;
} // namespace engine

/// A platform that shakes until the hero first lands on it and then drops away to its target.
class FallingPlatform : public Platform, public IRecyclable {
public:
    // Set on the template.
    /// Where the falling part goes, in its local coordinates.
    engine::Vector2 TargetPos{0.0f, -14.0f};
    engine::Ref<engine::GameObject> PlatformObj;
    /// World units per second of the fall's tween.
    float SpeedForAnimation = 6.0f;
    /// The shake state machine (bools "shake" and "reverseShake").
    engine::Ref<engine::Animator> PlatformAnimator;
    /// Which of the two shakes it plays.
    bool RightShake = true;

    void StartFalling();
    bool IsPlatformFalling() const { return _isFalling; }
    void SetAnimState(bool state);

    void Start() override;
    void Recycle() override { _isFalling = false; }

private:
    bool _isFalling = false;
};
