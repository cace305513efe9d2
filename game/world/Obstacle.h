#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Vector2.h"
#include "game/world/ObstacleType.h"

#include <string>

struct ObsticleDeserializedInfo;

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

    /// The obstacle's serialised fields as JSON text (what ObsticleData::ObsticleJson holds).
    virtual std::string GetSerializableData() const;
    /// Authoring: puts the obstacle at its local position in the pattern.
    virtual void Rebuild(const ObsticleDeserializedInfo& info, engine::Vector2 pos);

    /// Destroys the obstacle's object (at the end of the frame); one of a pooled pattern is only
    /// deactivated then, to come back when its pattern is used again.
    void DestroyThis();
    /// Set by the pattern pool on the obstacles of the patterns it keeps.
    bool _keepForReuse = false;
    /// Starts the reaction animation, if there is one.
    void PlayAnimation();

private:
    engine::Routine HideAtEndOfFrame();
};
