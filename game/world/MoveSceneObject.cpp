#include "game/world/MoveSceneObject.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"

namespace {

void Start(MovementType type, engine::GameObject& target, engine::Vector3 targetPos, float time,
           float speed) {
    if (type != MovementType::Loop && type != MovementType::OneTime)
        return;
    engine::TweenOptions o;
    o.name = MoveSceneObject::MoveTweenName(target);
    o.time = time;
    o.speed = speed;
    o.isLocal = true;
    o.easeType = engine::EaseType::easeInOutCubic;
    o.loopType = type == MovementType::Loop ? engine::LoopType::pingPong : engine::LoopType::none;
    engine::Tween::MoveTo(target, targetPos, std::move(o));
}

} // namespace

std::string MoveSceneObject::MoveTweenName(const engine::GameObject& target) {
    return target.name() + "_move";
}

void MoveSceneObject::TweenMoveTo(MovementType type, engine::GameObject* target, engine::Vector3 targetPos,
                                  float time) {
    if (target == nullptr)
        return;
    Start(type, *target, targetPos, time, 0.0f);
}

void MoveSceneObject::TweenMoveToWithSpeed(MovementType type, engine::GameObject* target,
                                           engine::Vector3 targetPos, float speed) {
    // The caller always names a target here; a missing one is a programming error, not data.
    if (target == nullptr)
        return;
    Start(type, *target, targetPos, 0.0f, speed);
}
