#pragma once

#include "engine/core/Vector3.h"
#include "game/world/MovementType.h"

#include <string>

namespace engine {
class GameObject;
struct TweenOptions;
} // namespace engine

/// Named move tweens of platforms and obstacles: the local position of an object goes to a target
/// with ease-in-out cubic easing, once (OneTime) or back and forth without end (Loop). The tween
/// is named after the object ("<name>_move"), so a new move on the same object replaces it.
class MoveSceneObject {
public:
    /// Over `time` seconds of game time. Nothing happens without a target.
    static void TweenMoveTo(MovementType type, engine::GameObject* target, engine::Vector3 targetPos,
                            float time);
    /// At `speed` world units per second (the duration follows from the distance).
    static void TweenMoveToWithSpeed(MovementType type, engine::GameObject* target, engine::Vector3 targetPos,
                                     float speed);

    /// The name of an object's move tween.
    static std::string MoveTweenName(const engine::GameObject& target);
    /// Default options named for an object's move tween, in a record shared by every caller and
    /// valid until the next call; the tween copies what it needs.
    static engine::TweenOptions& MoveOptions(const engine::GameObject& target);
};
