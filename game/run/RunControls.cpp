/*
 * Turns each frame's jump and crouch input into state requests on the hero, after the autopilot,
 * if on, has pressed.
 */
#include "game/run/RunControls.h"

#include "engine/input/Input.h"
#include "game/autopilot/Autopilot.h"
#include "game/character/CharacterState.h"

void RunControls::Update() {
    // The autopilot presses first, so that this frame's presses are read below.
    if (autoplay)
        if (Autopilot* pilot = Autopilot::Instance())
            pilot->PressControls();
    CharacterState* hero = CharacterState::Instance();
    if (hero == nullptr)
        return;
    if (engine::Input::GetActionDown("Jump"))
        hero->TurnOnState(1);
    // Crouch lasts while held. Press and release are tested separately, so if both come in one
    // frame the state goes on and then off.
    if (engine::Input::GetActionDown("Crouch"))
        hero->TurnOnState(2);
    if (engine::Input::GetActionUp("Crouch"))
        hero->TurnOffState(2);
}
