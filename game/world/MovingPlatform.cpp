/*
 * Moves a platform's sliding part in one of two ways. Ordinarily MoveTo hands it to a tween, from
 * Start or when an action trigger reaches the sensor. With StopPlayerMovement set,
 * PlatformTriggered stops the hero instead and a routine steps the part frame by frame to Target,
 * where OnMoveComplete lets him run on. _characterState carries the hero from the trigger to that
 * last step.
 */
#include "game/world/MovingPlatform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/io/JsonUtility.h"
#include "engine/physics/Collider2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CharacterState.h"
#include "game/run/GameController.h"
#include "game/world/MoveSceneObject.h"
#include "game/world/Obstacle.h"
#include "game/world/PlatformData.h"
#include "game/world/SpawnController.h"
#include "game/world/SpawnPoint.h"

namespace {

// From (0, 0, 0) to (3, 4, 0) the distance is 5, so a maxStep of 1 gives (0.6, 0.8, 0), and one of
// 5 or more gives the target itself.
engine::Vector3 MoveTowardsPoint(engine::Vector3 from, engine::Vector3 to, float maxStep) {
    const engine::Vector3 d = to - from;
    const float distance = d.magnitude();
    // The zero test matters only for a negative maxStep, where the division below would otherwise
    // be by zero.
    if (distance <= maxStep || distance == 0.0f)
        return to; // exactly the target, so the ferry's arrival test holds
    return from + d * (maxStep / distance);
}

} // namespace

void MovingPlatform::Start() {
    if (PlatformCollider)
        PlatformCollider->SetEnabled(!TurnOffCollisionCheck);
    if (MoveOnStart)
        MoveTo();
}

void MovingPlatform::MoveTo() {
    MoveSceneObject::TweenMoveTo(MoveType, PlatformObj.get(), Target, TimeForAnimation);
}

void MovingPlatform::PlatformTriggered(engine::GameObject& collisionObject, CharacterState* charState) {
    // Replaced on every call, also by null, so OnMoveComplete acts on the hero of the latest one.
    _characterState = charState;
    if (MoveOnStart && charState != nullptr && charState->StopedMoving())
        return;
    if (StopPlayerMovement) {
        if (charState != nullptr)
            charState->TurnOnState(CharacterStateEnum::StopedMoving);
        // Each call starts another routine, and two at once would both step the part in a frame.
        // The caller has to see to it that a ferry is triggered once, as
        // MovingPlatformWithPlayerChecker does with isMoving.
        StartRoutine(MoveTowards());
        return;
    }
    if (collisionObject.layer() == LayersInfo::WhatIsActionTrigger)
        MoveTo();
}

engine::Routine MovingPlatform::MoveTowards() {
    while (true) {
        // The wait comes first, so even a part already at Target completes only at the end of a
        // frame.
        co_await engine::WaitForEndOfFrame{};
        if (!PlatformObj)
            co_return;
        engine::Transform& t = PlatformObj->transform();
        if (t.localPosition() == Target) {
            OnMoveComplete();
            co_return;
        }
        GameController* gc = GameController::GetInstance();
        // Read anew each frame, so the ferry follows changes in the run's speed. Without a
        // controller it is 6, which makes a step of 0.12 units in a frame of 0.02 seconds.
        const float speed = gc != nullptr ? gc->GetMoveSpeed(false) : 6.0f;
        t.SetLocalPosition(MoveTowardsPoint(t.localPosition(), Target, speed * engine::Time::deltaTime()));
    }
}

void MovingPlatform::OnMoveComplete() {
    if (_characterState)
        _characterState->TurnOffState(CharacterStateEnum::StopedMoving);
}

void MovingPlatform::SpawnPickUps() {
    SpawnController* spawner = SpawnController::GetInstance();
    if (spawner == nullptr)
        return;
    for (const auto& p : _spawnPoints)
        if (p)
            spawner->SpawnObject(*p);
}

void MovingPlatform::AddSpawnPoint(SpawnPoint& point) { _spawnPoints.emplace_back(&point); }
void MovingPlatform::AddObsticle(Obstacle& obstacle) { _obsticles.emplace_back(&obstacle); }

void MovingPlatform::Rebuild(const PlatformDeserializedInfo& info, engine::Vector2 position) {
    Platform::Rebuild(info, position);
    Target = info.Target;
    TimeForAnimation = info.TimeForAnimation;
    MoveType = info.MoveType;
    MoveOnStart = info.MoveOnStart;
    StopPlayerMovement = info.StopPlayerMovement;
    // Stored the other way round from the data, and turned back in GetSerializableData. The
    // collider itself is switched only in Start.
    TurnOffCollisionCheck = !info.NeedCollisionCheck;
    TriggerPosition = info.TriggerPosition;
    if (Trigger) {
        const engine::Vector3 p = Trigger->localPosition();
        Trigger->SetLocalPosition({TriggerPosition.x, TriggerPosition.y, p.z});
    }
    // These are descriptions only; the live points and obstacles come in through AddSpawnPoint and
    // AddObsticle.
    SpawnPointsData = info.SpawnPointsData;
    ObsticlesData = info.ObsticlesData;
}

std::string MovingPlatform::GetSerializableData() const {
    PlatformDeserializedInfo fields;
    fields.Target = Target;
    fields.TimeForAnimation = TimeForAnimation;
    fields.MoveType = MoveType;
    fields.MoveOnStart = MoveOnStart;
    fields.StopPlayerMovement = StopPlayerMovement;
    fields.TriggerPosition = TriggerPosition;
    fields.SpawnPointsData = SpawnPointsData;
    fields.ObsticlesData = ObsticlesData;
    fields.NeedCollisionCheck = !TurnOffCollisionCheck;
    engine::Json j = engine::Json::object();
    j["Size"] = Size;
    j["PlatformType"] = static_cast<int>(PlatformType);
    for (const engine::Json fieldsJson = engine::JsonUtility::ToJsonValue(fields);
         const auto& [key, value] : fieldsJson.items())
        j[key] = value;
    return engine::DumpJson(j);
}
