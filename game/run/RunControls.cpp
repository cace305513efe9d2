#include "game/run/RunControls.h"

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "game/character/CharacterState.h"

void RunControls::Update() {
    if (autoplay) {
        // Press for one frame, release the next, so every press is a fresh "down".
        if (_holdingJump) {
            engine::Input::SetVirtualAction("Jump", false);
            _holdingJump = false;
        } else if ((_sinceJump += engine::Time::deltaTime()) >= autoplayJumpEvery) {
            _sinceJump = 0.0f;
            engine::Input::SetVirtualAction("Jump", true);
            _holdingJump = true;
        }
    }
    CharacterState* hero = CharacterState::Instance();
    if (hero == nullptr)
        return;
    if (engine::Input::GetActionDown("Jump"))
        hero->TurnOnState(1);
    if (engine::Input::GetActionDown("Crouch"))
        hero->TurnOnState(2);
    if (engine::Input::GetActionUp("Crouch"))
        hero->TurnOffState(2);
}

void RunControls::OnDisable() {
    if (_holdingJump) {
        engine::Input::SetVirtualAction("Jump", false);
        _holdingJump = false;
    }
}
