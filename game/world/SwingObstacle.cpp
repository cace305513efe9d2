/*
 * Starts the swing by enabling the animator, if one is set.
 */
#include "game/world/SwingObstacle.h"

void SwingObstacle::StartSwinging() {
    if (ObstclAnimator)
        ObstclAnimator->SetEnabled(true);
}
