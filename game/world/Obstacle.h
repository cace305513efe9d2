#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/ObstacleType.h"

/// Something in the hero's way. It has no hit logic of its own: the run controller decides, and
/// asks it to react (its animator starts) or to disappear.
class Obstacle : public engine::Component {
public:
    // Set in the scene or the pattern template.
    ObstacleType Type = ObstacleType::TrashBinObstacle;
    /// The reaction; disabled until the obstacle reacts.
    engine::Ref<engine::Animator> ObstclAnimator;
    /// Where the destroy effect is shown, if not at the contact.
    engine::Ref<engine::Transform> ParticleSpawnPosition;

    /// Destroys the obstacle's object (at the end of the frame).
    void DestroyThis();
    /// Starts the reaction animation, if there is one.
    void PlayAnimation();
};
