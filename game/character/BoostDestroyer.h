#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class CircleCollider2D;
class Collider2D;
class GameObject;
class Transform;
} // namespace engine

class GameController;

/// The boost bubble: shown while the hero is boosted, it grows from nothing, rides two units
/// ahead of him at height 0 and destroys the obstacles it meets.
class BoostDestroyer final : public engine::Component {
public:
    static constexpr float kAhead = 2.0f;
    /// The scale the bubble grows to (from a tenth of its size, in about a quarter second).
    static constexpr float kGrownScale = 1.5f;

    // Set in the scene.
    /// The bubble's contact area (a trigger on a layer that meets obstacles only).
    engine::Ref<engine::CircleCollider2D> _destroyer;
    /// The hero, whose x the bubble follows.
    engine::Ref<engine::Transform> _characterPosition;
    /// An effect on the hero shown together with the bubble.
    engine::Ref<engine::GameObject> _characterBoostPart;

    /// Shows or hides the bubble, starting its growth again.
    void SwitchBoost(bool state);

    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

private:
    GameController* Controller();

    /// Real seconds since the bubble was switched on.
    float t = 0.0f;
    engine::Ref<GameController> _gameController;
};
