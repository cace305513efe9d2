/*
 * Adapts a canvas once, in Awake: the aspect ratio picks the side the scaler matches, then the
 * safe area in pixels becomes anchors for the optional rectangle.
 */
#include "game/run/CanvasHelper.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"

#include <cstdio>

float CanvasHelper::aspectRatio() {
    if (!_aspectRatio) {
        const int w = engine::Screen::width();
        _aspectRatio = w > 0 ? static_cast<float>(engine::Screen::height()) / static_cast<float>(w) : 0.5625f;
    }
    return *_aspectRatio;
}

void CanvasHelper::Awake() {
    _canvas = gameObject().GetComponent<engine::Canvas>();
    _canvasScaler = gameObject().GetComponent<engine::CanvasScaler>();
    const float ratio = aspectRatio();
    // Both bounds are exclusive: 2340 x 1080 gives 1080 / 2340 = 0.4615 and counts as notched,
    // 1920 x 1080 gives 0.5625 and does not.
    IsNotchPhone = ratio > 0.46f && ratio < 0.51f;
    if (_canvasScaler)
        _canvasScaler->SetMatchWidthOrHeight(IsNotchPhone ? 1.0f : 0.0f);
    if (SaveAreaTransform)
        SetSafeArea();
}

void CanvasHelper::SetSafeArea() {
    const engine::Rect area = engine::Screen::safeArea();
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (w <= 0.0f || h <= 0.0f)
        return;
    // Pixels become fractions of the screen: at width 2000, an area at x = 100 and 1800 wide gives
    // 0.05 and 0.95.
    const engine::Vector2 min{area.x / w, area.y / h};
    const engine::Vector2 max{(area.x + area.width) / w, (area.y + area.height) / h};
    SaveAreaTransform->SetAnchorMin(min);
    SaveAreaTransform->SetAnchorMax(max);
    char line[160];
    std::snprintf(line, sizeof line, "[Canvas] SetSafeArea: min=(%.2f, %.2f) / max=(%.2f, %.2f)", min.x,
                  min.y, max.x, max.y);
    engine::Log::Info(line);
    // Zero offsets put the edges exactly on the anchors; offsets left from the scene would shift
    // them.
    SaveAreaTransform->SetOffsetMin({0.0f, 0.0f});
    SaveAreaTransform->SetOffsetMax({0.0f, 0.0f});
}
