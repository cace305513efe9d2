#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class RectTransform;
}

class GameController;
class CameraController;

/// A row of interface layers (LayersSize apart) that scrolls left with the camera's speed,
/// shuffled once at the start of the run; the layer that has left the screen on the left moves
/// to the right end, so a fixed set of layers covers an endless run.
class UIParallax final : public engine::Component {
public:
    // Scene data.
    float LayersSize = 3200.0f;
    float ViewZone = 200.0f;
    std::vector<engine::Ref<engine::RectTransform>> _backgroundLayers;
    float _backgroundSpeed = 1.0f;

    int leftIndex() const { return _backgroundLeftIndex; }
    int rightIndex() const { return _backgroundRightIndex; }

    /// Shuffles the layers' order and lays them out LayersSize apart.
    void RandomizeLayers();
    void MoveBackgroundsLeft();

    void Start() override;
    void Update() override { MoveBackgroundsLeft(); }

private:
    engine::Ref<GameController> _gc;
    engine::Ref<CameraController> _cc;
    int _backgroundLeftIndex = 0;
    int _backgroundRightIndex = 0;
};
