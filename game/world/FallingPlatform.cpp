/*
 * Shakes the platform from its start through one of two animator bools, then, when the fall
 * begins, ends the shake and tweens PlatformObj once to TargetPos.
 */
#include "game/world/FallingPlatform.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/world/MoveSceneObject.h"

void FallingPlatform::Start() { SetAnimState(true); }

void FallingPlatform::SetAnimState(bool state) {
    if (PlatformAnimator)
        PlatformAnimator->SetBool(RightShake ? "shake" : "reverseShake", state);
}

void FallingPlatform::StartFalling() {
    MoveSceneObject::TweenMoveToWithSpeed(MovementType::OneTime, PlatformObj.get(),
                                          {TargetPos.x, TargetPos.y, 0.0f}, SpeedForAnimation);
    // FallingPlatformCollisionChecker reads this flag before it starts a fall, so later landings
    // don't restart the tween.
    _isFalling = true;
    SetAnimState(false);
}
