#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/world/IRecyclable.h"

namespace engine {
class SpriteRenderer;
class Transform;
} // namespace engine

/// A platform over a gap that only the hero's save collider (on while he is boosted or
/// invincible) brings out: its sprite's object, and with it the solid surface, is hidden until
/// then, and fades with the hero's distance once shown.
class SavePlatform final : public engine::Component, public IRecyclable {
public:
    // Set on the template.
    engine::Ref<engine::SpriteRenderer> _sprite;
    float _initialAlpha = 0.8f;

    /// The alpha the sprite gets for a hero at x.
    float AlphaFor(float targetX) const;
    float initialDistance() const { return _initialDistance; }

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void Recycle() override {
        _initialDistance = 0.0f;
        _target = nullptr;
    }

private:
    engine::Routine ChangeAlpha();

    float _initialDistance = 0.0f;
    engine::Ref<engine::Transform> _target;
};
