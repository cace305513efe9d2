/*
 * Moves the tagged player to the exit portal's x and y and counts the ride; without a player or an
 * exit it does neither.
 */
#include "game/effects/PortalController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/effects/PortalInfo.h"

void PortalController::PortalPlayer() {
    engine::GameObject* player = engine::GameObject::FindWithTag("Player");
    if (player == nullptr || !_portalB)
        return;
    const engine::Vector3 exit = _portalB->transform().position();
    engine::Transform& t = player->transform();
    t.SetPosition({exit.x, exit.y, t.position().z});
    ++rides;
}
