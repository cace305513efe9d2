#include "game/world/MoveSceneObject.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"

namespace {

/// The one record for every move the track starts (main thread only), made with the program:
/// its name keeps its room, so starting a move allocates nothing.
engine::TweenOptions g_moveOptions = [] {
    engine::TweenOptions o;
    o.name.reserve(96);
    return o;
}();

void Start(MovementType type, engine::GameObject& target, engine::Vector3 targetPos, float time,
           float speed) {
    if (type != MovementType::Loop && type != MovementType::OneTime)
        return;
    engine::TweenOptions& o = MoveSceneObject::MoveOptions(target);
    o.time = time;
    o.speed = speed;
    o.isLocal = true;
    o.easeType = engine::EaseType::easeInOutCubic;
    o.loopType = type == MovementType::Loop ? engine::LoopType::pingPong : engine::LoopType::none;
    engine::Tween::MoveTo(target, targetPos, o);
}

} // namespace

std::string MoveSceneObject::MoveTweenName(const engine::GameObject& target) {
    return target.name() + "_move";
}

engine::TweenOptions& MoveSceneObject::MoveOptions(const engine::GameObject& target) {
    engine::TweenOptions& options = g_moveOptions;
    options.name.assign(target.name()).append("_move");
    options.time = 1.0f;
    options.speed = 0.0f;
    options.delay = 0.0f;
    options.easeType = engine::EaseType::linear;
    options.loopType = engine::LoopType::none;
    options.ignoreTimeScale = false;
    options.isLocal = false;
    options.onComplete = nullptr;
    return options;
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
