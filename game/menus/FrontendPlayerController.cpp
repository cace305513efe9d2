/*
 * Plays the hit animation on a tap and, after its duration, the idle one; taps during the hit are
 * ignored.
 */
#include "game/menus/FrontendPlayerController.h"

#include "engine/anim/Armature.h"

void FrontendPlayerController::Awake() {
    ExposeOperation("PlayTapAnimation", [this] { PlayTapAnimation(); });
}

void FrontendPlayerController::PlayTapAnimation() {
    if (!_armatureComponent)
        return;
    if (_hitState && _armatureComponent->IsPlaying("Hit_action"))
        return;
    _armatureComponent->Play("Hit_action", 1);
    _hitState = true;
    // Read after Play, so the duration is that of the animation just started.
    StartRoutine(PlayIdleAnimation(_armatureComponent->lastAnimationState().duration));
}

engine::Routine FrontendPlayerController::PlayIdleAnimation(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (_armatureComponent)
        _armatureComponent->Play("Idle");
    _hitState = false;
}
