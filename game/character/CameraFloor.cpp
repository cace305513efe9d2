#include "game/character/CameraFloor.h"

#include "engine/core/Transform.h"

#include <cmath>

void CameraFloor::Follow() {
    if (!Camera)
        return;
    const engine::Vector3 camera = Camera->position();
    const engine::Vector3 at = transform().position();
    engine::Vector3 to{at.x, camera.y + Offset.y, camera.z + Offset.z};
    if (std::fabs(camera.x + Offset.x - at.x) > Slack)
        to.x = camera.x + Offset.x;
    // Only a real change moves the transform: an unchanged one leaves the body where it is.
    if (!(to == at))
        transform().SetPosition(to);
}
