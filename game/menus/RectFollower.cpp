/*
 * Turns an interface rectangle's corners into a world position and scale through the main camera,
 * leaving the object as it was when there is no target, camera or usable height.
 */
#include "game/menus/RectFollower.h"

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/RectTransform.h"

void RectFollower::LateUpdate() { Follow(); }

void RectFollower::Follow() {
    const engine::Camera* camera = engine::Camera::main();
    if (!target || camera == nullptr || naturalHeight <= 0.0f || engine::Screen::height() <= 0)
        return;
    const auto corners = target->GetWorldCorners();
    // Corners run counter-clockwise from the lower left.
    const engine::Vector3 lowerLeft = corners[0];
    const engine::Vector3 upperRight = corners[2];
    const float pixelsHigh = upperRight.y - lowerLeft.y;
    const engine::Vector3 at{lowerLeft.x + (upperRight.x - lowerLeft.x) * anchor.x,
                             lowerLeft.y + pixelsHigh * anchor.y, 10.0f};
    const engine::Vector3 world = camera->ScreenToWorldPoint(at);
    // The orthographic size is half the visible height. With size 5 on 1080 pixels, a rectangle
    // 540 pixels high spans 5 units, so a figure 2.5 units tall gets scale 2 at full share.
    const float unitsPerPixel =
        2.0f * camera->orthographicSize() / static_cast<float>(engine::Screen::height());
    const float scale = pixelsHigh * unitsPerPixel * heightShare / naturalHeight;
    transform().SetPosition({world.x, world.y, z});
    transform().SetLocalScale({scale, scale, 1.0f});
}
