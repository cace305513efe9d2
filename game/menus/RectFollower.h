#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"

namespace engine {
class RectTransform;
} // namespace engine

/// Keeps a world object (a skin's figure, a card back) on an interface rectangle: every frame,
/// after the interface has moved, it stands at a point of the rectangle (seen through the main
/// camera) and scales so that it is as tall as a share of the rectangle. This is how world
/// figures sit on the carousel's cards, which the canvas draws over.
class RectFollower final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<engine::RectTransform> target;
    /// The point of the rectangle to stand on, 0..1 from its left and bottom.
    engine::Vector2 anchor{0.5f, 0.5f};
    /// The share of the rectangle's height the object should take.
    float heightShare = 1.0f;
    /// The object's height in world units at scale 1.
    float naturalHeight = 1.0f;
    /// Depth the object keeps.
    float z = 0.0f;

    void OnEnable() override { Follow(); } // shown again: in place from its first frame
    void LateUpdate() override;
    /// Places the object now.
    void Follow();
};
