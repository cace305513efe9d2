#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider2D;
}

/// A zone of the tutorial stretch: the first collider to enter it moves the tutorial on; the
/// zone then switches itself off so that it fires once.
class TutorialTrigger final : public engine::Component {
public:
    engine::Ref<engine::Collider2D> _collider; // set in the scene

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
