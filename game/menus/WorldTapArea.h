#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Vector2.h"

/// Makes a world object tappable (the menu's hero): a press of the mouse or a finger inside a box
/// around the object (world units, seen through the main camera) raises onTap, unless the press
/// lands on an interface object drawn over it.
class WorldTapArea final : public engine::Component {
public:
    // Set in the scene.
    /// The box's size and its centre's offset from the object, in world units (unscaled).
    engine::Vector2 size{1.0f, 1.0f};
    engine::Vector2 offset{0.0f, 0.5f};

    engine::Event<> onTap;

    /// Whether a screen point lies in the box.
    bool Contains(engine::Vector2 screen) const;

    void Update() override;
};
