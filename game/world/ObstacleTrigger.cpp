/*
 * Starts the target obstacle's move when a collider on the action-trigger layer enters; an unset
 * target or one with MoveOnStart is left alone.
 */
#include "game/world/ObstacleTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/app/LayersInfo.h"
#include "game/world/MovingObstacle.h"

void ObstacleTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    if (other.gameObject().layer() == LayersInfo::WhatIsActionTrigger && Target && !Target->MoveOnStart)
        Target->StartMoving();
}
