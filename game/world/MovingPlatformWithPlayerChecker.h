#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/IRecyclable.h"

namespace engine {
class Transform;
}

class MovingPlatform;

/// The ferry's boarding trigger: the first time the hero enters it he becomes a child of Parent
/// and the platform stops him and carries him to its target. It fires once.
class MovingPlatformWithPlayerChecker final : public engine::Component, public IRecyclable {
public:
    engine::Ref<engine::Transform> Parent;
    engine::Ref<MovingPlatform> ParentPlatform;
    bool isMoving = false;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void Recycle() override { isMoving = false; }
};
