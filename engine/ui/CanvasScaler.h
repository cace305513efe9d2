#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

/// Scales a root canvas with the screen: the scale factor is the screen's width over the
/// reference width, or its height over the reference height, or between the two (geometrically)
/// by matchWidthOrHeight (0 = match width, 1 = match height).
class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode() const { return _mode; }
    void SetUiScaleMode(ScaleMode mode) { _mode = mode; }
    /// Default 1920 x 1080.
    Vector2 referenceResolution() const { return _reference; }
    void SetReferenceResolution(Vector2 r);
    float matchWidthOrHeight() const { return _match; }
    /// Clamped to 0..1.
    void SetMatchWidthOrHeight(float match);
    /// The factor of ConstantPixelSize (default 1).
    float scaleFactor() const { return _constantFactor; }
    void SetScaleFactor(float f) { _constantFactor = f > 0.0f ? f : 1.0f; }

    /// The scale factor for a screen of that many pixels.
    float ComputeScaleFactor(Vector2 screen) const;
    static float ScaleForScreen(Vector2 screen, Vector2 reference, float match);

private:
    ScaleMode _mode = ScaleMode::ScaleWithScreenSize;
    Vector2 _reference{1920.0f, 1080.0f};
    float _match = 0.0f;
    float _constantFactor = 1.0f;
};

} // namespace engine
