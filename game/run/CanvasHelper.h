#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <optional>

namespace engine {
class Canvas;
class CanvasScaler;
class RectTransform;
} // namespace engine

/// Fits an interface canvas to the screen: notch phones (height / width between 0.46 and 0.51)
/// match the canvas to the screen's height, every other screen to its width; an optional
/// rectangle is fitted to the screen's safe area.
class CanvasHelper final : public engine::Component {
public:
    /// Fitted to the safe area when set (scene data).
    engine::Ref<engine::RectTransform> SaveAreaTransform;

    /// Screen height / width, taken on first use and kept for the life of the process.
    static float aspectRatio();
    bool IsNotchPhone = false;

    /// Forgets the kept ratio (tests that change the screen).
    static void ResetAspectRatio() { _aspectRatio.reset(); }

    void Awake() override;

private:
    void SetSafeArea();

    static inline std::optional<float> _aspectRatio;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::CanvasScaler> _canvasScaler;
};
