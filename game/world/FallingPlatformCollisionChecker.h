#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class FallingPlatform;

/// On a falling platform's surface: the hero's first landing starts the fall; every landing
/// makes him ride it, and he is let go when the contact ends.
class FallingPlatformCollisionChecker final : public engine::Component {
public:
    engine::Ref<FallingPlatform> Parent;

    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
};
