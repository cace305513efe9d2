#pragma once

#include "engine/core/Ref.h"
#include "game/menus/UIScreen.h"
#include "game/player/TutorialState.h"

namespace engine {
class Animator;
class GameObject;
} // namespace engine

/// The tutorial's hint overlay: the jump hint and the crouch hint, each shown when the
/// tutorial reaches its step and hidden once the player has done it.
class TutorialScreen final : public UIScreen {
public:
    // Set in the scene.
    engine::Ref<engine::Animator> _screenAnimator;
    engine::Ref<engine::GameObject> _pressJump, _pressCrouch;

    void ResolveState(ZorvGames::InnerPlayer::TutorialState state);
    void SwitchJumpPressed(bool state);
    void SwitchCrouchPressed(bool state);
    void SwitchScreen() override { _state = !_state; }

    void Start() override;
    void OnDestroy() override;

private:
    bool _subscribed = false;
};
