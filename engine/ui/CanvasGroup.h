#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"

#include <algorithm>

namespace engine {

/// Fades and blocks a whole subtree: its alpha multiplies the alpha of everything drawn under
/// it (nested groups multiply), interactable false makes the buttons under it inert, and
/// blocksRaycasts false lets pointer events pass through it. A disabled group has no effect.
class CanvasGroup final : public Component, public ColorTarget {
public:
    float alpha() const { return _alpha; }
    /// Clamped to 0..1.
    void SetAlpha(float alpha) { _alpha = std::clamp(alpha, 0.0f, 1.0f); }
    /// As a colour target the group is white with its alpha: animating colour fades it.
    Color GetColor() const override { return {1.0f, 1.0f, 1.0f, _alpha}; }
    void SetColor(Color color) override { SetAlpha(color.a); }
    CanvasGroup() = default;
    CanvasGroup(const CanvasGroup&) = delete;
    CanvasGroup& operator=(const CanvasGroup&) = delete;
    ~CanvasGroup() override;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool value);
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value);

    /// Whether the groups from this object up allow interaction / pointer hits. Cheap while no
    /// group anywhere refuses them (buttons ask every frame).
    static bool AllowsInteraction(const Component& from);
    static bool AllowsRaycasts(const Component& from);

private:
    float _alpha = 1.0f;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    /// Groups alive that are not interactable / do not block raycasts, enabled or not.
    static inline int s_notInteractable = 0;
    static inline int s_notBlocking = 0;
};

} // namespace engine
