/*
 * Moves childTransform toward nexPos each frame and switches that target between posA and posB
 * near arrival, relying on the positions Start reads from the marks.
 */
#include "game/world/PlatformMovement.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void PlatformMovement::Start() {
    if (transformA)
        posA = transformA->localPosition();
    if (transformB)
        posB = nexPos = transformB->localPosition();
}

void PlatformMovement::Update() {
    if (!childTransform)
        return;
    const engine::Vector3 p = childTransform->localPosition();
    const engine::Vector3 d = nexPos - p;
    const float distance = d.magnitude();
    const float step = speed * engine::Time::deltaTime();
    // At speed 2, a 0.02 s frame gives a step of 0.04; a distance of 0.03 lands exactly on nexPos.
    const engine::Vector3 moved = distance <= step || distance == 0.0f ? nexPos : p + d * (step / distance);
    childTransform->SetLocalPosition(moved);
    if (engine::Vector3::Distance(moved, nexPos) <= 0.1f)
        nexPos = nexPos != posA ? posA : posB;
}
