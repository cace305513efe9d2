#pragma once

#include "engine/core/Component.h"
#include "engine/render/Rect.h"

#include <vector>

namespace engine {

class RectTransform;

/// A screen-space interface layer drawn over the world. A canvas on a root object fills the
/// screen: its RectTransform is sized to the screen divided by the scale factor (from a
/// CanvasScaler on the same object, else 1) and its Transform places canvas units on screen
/// pixels. Its subtree is drawn in hierarchy order (later children on top), after every camera.
/// Root canvases draw by sortingOrder (higher on top), then creation order. A canvas inside
/// another is part of it unless overrideSorting is set, in which case it draws as a root with
/// its own sortingOrder. A disabled canvas hides its subtree and takes no pointer events.
class Canvas final : public Component {
public:
    Canvas();
    ~Canvas() override;

    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }
    bool overrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value);

    /// Screen pixels per canvas unit.
    float scaleFactor() const;
    /// The screen rectangle the canvas covers, in pixels.
    Rect pixelRect() const;
    /// Whether it draws as its own layer (a root, or overrideSorting).
    bool isRootCanvas() const;
    /// The nearest canvas above this object that is enabled, or nullptr.
    Canvas* parentCanvas() const;

    /// Sizes and places the root's RectTransform for the current screen (the interface module
    /// calls it every frame; a new size has the canvas laid out again).
    void UpdateRootLayout();

    /// A canvas switched on is laid out (what changed while it was off was left alone).
    void OnEnable() override;
    void OnDisable() override;

    static const std::vector<Canvas*>& all();

private:
    int _sortingOrder = 0;
    bool _overrideSorting = false;
    std::size_t _registryIndex = 0;
};

} // namespace engine
