/*
 * Tweens the stone to its target at z 0 and, if it has an animator, sets it rolling.
 */
#include "game/world/Stone.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "game/world/MoveSceneObject.h"

void Stone::StartMoving() {
    MoveSceneObject::TweenMoveTo(MoveType, TargetObject.get(), {TargetPos.x, TargetPos.y, 0.0f}, Time);
    if (StoneAnimator)
        StoneAnimator->SetBool("StartRolling", true);
}
