/*
 * Passes any trigger entry to the parent obstacle, if set.
 */
#include "game/world/SwingObstacleTrigger.h"

#include "game/world/SwingObstacle.h"

void SwingObstacleTrigger::OnTriggerEnter2D(engine::Collider2D&) {
    if (Parent)
        Parent->StartSwinging();
}
