/*
 * Reports the first entering object to ParentPlatform, then deactivates its own object, even when
 * no platform is set.
 */
#include "game/world/PlatformTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "game/world/MovingPlatform.h"

void PlatformTrigger::OnTriggerEnter2D(engine::Collider2D& other) {
    if (ParentPlatform)
        ParentPlatform->PlatformTriggered(other.gameObject(), nullptr);
    gameObject().SetActive(false);
}
