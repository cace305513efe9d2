#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
} // namespace engine

/// The start-up scene's loading bar: the width of its mask is the progress. After a first delay
/// it widens on every frame, by 20 units, or by 80 once the sign-in has finished (FastLoad); at
/// 18941 the bar is full and SliderLoaded is raised, which the application object answers by
/// loading the menus. The bar fills whether or not the sign-in ends.
class LoadingSlider final : public engine::Component {
public:
    static constexpr int MaxMaskValue = 18941;

    // Set in the scene.
    /// The bar's mask: its width (sizeDelta.x, anchors side by side) is the progress.
    engine::Ref<engine::RectTransform> MaskSlider;
    /// Seconds before the bar starts to grow.
    float _step = 0.5f;
    float _valueChange = 20.0f;

    int _loadMultiplier = 1;
    /// Seconds since the bar was created (scaled time); never reset.
    float time = 0.0f;

    /// Raised when the bar is full; its listeners are cleared right after.
    engine::Event<> SliderLoaded;

    /// The bar of the start-up scene (the one created last), or nullptr.
    static LoadingSlider* Instance();

    /// The sign-in is done: the bar grows four times faster.
    void FastLoad();
    /// Raises SliderLoaded at once and clears its listeners (for a control).
    void SLInvoke();
    /// One growth step: the mask widens by _valueChange x _loadMultiplier.
    void ChangeValue();

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Update() override;

private:
    static inline engine::Ref<LoadingSlider> _instance;
    bool _started = false;
};
