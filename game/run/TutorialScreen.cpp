/*
 * Shows a hint when the tutorial controller announces the Jump or Crouch state, and ignores the
 * other states. Hiding comes by another path: the controller tells UIController that the lesson is
 * over, and that calls the matching switch method with false.
 */
#include "game/run/TutorialScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/run/TutorialController.h"

void TutorialScreen::Start() {
    if (TutorialController* tutorial = TutorialController::Instance()) {
        tutorial->StateActivated.Add(this, &TutorialScreen::ResolveState);
        _subscribed = true;
    }
}

// Looks the controller up again instead of keeping a pointer, as it may be destroyed before this
// screen.
void TutorialScreen::OnDestroy() {
    if (_subscribed)
        if (TutorialController* tutorial = TutorialController::Instance())
            tutorial->StateActivated.Remove(this, &TutorialScreen::ResolveState);
}

void TutorialScreen::ResolveState(ZorvGames::InnerPlayer::TutorialState state) {
    using ZorvGames::InnerPlayer::TutorialState;
    if (state == TutorialState::Jump)
        SwitchJumpPressed(true);
    else if (state == TutorialState::Crouch)
        SwitchCrouchPressed(true);
}

void TutorialScreen::SwitchJumpPressed(bool state) {
    if (_pressJump)
        _pressJump->SetActive(state);
    // The animator is triggered on showing only; hiding just deactivates the hint object.
    if (state && _screenAnimator)
        _screenAnimator->SetTrigger("Jump");
}

void TutorialScreen::SwitchCrouchPressed(bool state) {
    if (_pressCrouch)
        _pressCrouch->SetActive(state);
    if (state && _screenAnimator)
        _screenAnimator->SetTrigger("Crouch");
}
