#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaler::SetReferenceResolution(Vector2 r) {
    _reference = {std::max(r.x, 1.0f), std::max(r.y, 1.0f)};
}

void CanvasScaler::SetMatchWidthOrHeight(float match) { _match = std::clamp(match, 0.0f, 1.0f); }

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    return _mode == ScaleMode::ConstantPixelSize ? _constantFactor
                                                 : ScaleForScreen(screen, _reference, _match);
}

float CanvasScaler::ScaleForScreen(Vector2 screen, Vector2 reference, float match) {
    if (screen.x <= 0.0f || screen.y <= 0.0f || reference.x <= 0.0f || reference.y <= 0.0f)
        return 1.0f;
    // Between the two ratios on a log scale, so that halving one and doubling the other cancel.
    const float w = std::log2(screen.x / reference.x);
    const float h = std::log2(screen.y / reference.y);
    return std::exp2(w + (h - w) * std::clamp(match, 0.0f, 1.0f));
}

} // namespace engine
