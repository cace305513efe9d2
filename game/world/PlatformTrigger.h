#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class MovingPlatform;

/// A one-shot trigger of a moving platform that neither moves on start nor stops the hero: the
/// first object entering it tells the platform, and the trigger switches itself off.
class PlatformTrigger final : public engine::Component {
public:
    engine::Ref<MovingPlatform> ParentPlatform;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};
