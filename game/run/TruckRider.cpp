/*
 * Late in each frame, puts this object at the truck's x and y plus the seat offset, keeping its
 * own z, and disables itself once the truck is missing or the run has started.
 */
#include "game/run/TruckRider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/run/GameController.h"

void TruckRider::LateUpdate() {
    GameController* gc = GameController::GetInstance();
    if (!truck || (gc != nullptr && gc->IsGameStarted())) {
        SetEnabled(false); // the ride is over for this run
        return;
    }
    const engine::Vector3 p = truck->transform().position() + seat;
    transform().SetPosition({p.x, p.y, transform().position().z});
}
