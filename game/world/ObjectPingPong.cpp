/*
 * Tweens its own object without end between its starting place and the mark's world position,
 * which is read once, when the move starts.
 */
#include "game/world/ObjectPingPong.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/world/MoveSceneObject.h"

void ObjectPingPong::Start() {
    if (!IsStatic)
        StartMoving();
}

void ObjectPingPong::StartMoving() {
    if (!targetPos)
        return;
    // This call resets the shared record, so the settings have to follow it.
    engine::TweenOptions& o = MoveSceneObject::MoveOptions(gameObject());
    o.time = Time;
    o.isLocal = false; // the world position, not the local one
    o.easeType = engine::EaseType::easeInOutCubic;
    o.loopType = engine::LoopType::pingPong;
    engine::Tween::MoveTo(gameObject(), targetPos->position(), o);
}
