/*
 * Moves an obstacle's TargetObject with the shared move tweens and copies its settings to and from
 * their serialised form. Start begins the move at once if MoveOnStart is set; otherwise it waits
 * for a call to StartMoving. Rebuild leaves TimeBaseAnim, SpeedBaseAnim and Speed as they were,
 * although GetSerializableData writes them.
 */
#include "game/world/MovingObstacle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/io/JsonUtility.h"
#include "game/world/MoveSceneObject.h"
#include "game/world/ObsticleData.h"

void MovingObstacle::Start() {
    if (MoveOnStart)
        StartMoving();
}

void MovingObstacle::StartMoving() {
    const engine::Vector3 to{TargetPos.x, TargetPos.y, 0.0f};
    if (TimeBaseAnim)
        MoveSceneObject::TweenMoveTo(MoveType, TargetObject.get(), to, Time);
    else if (SpeedBaseAnim)
        MoveSceneObject::TweenMoveToWithSpeed(MoveType, TargetObject.get(), to, Speed);
}

void MovingObstacle::Rebuild(const ObsticleDeserializedInfo& info, engine::Vector2 pos) {
    Obstacle::Rebuild(info, pos);
    TargetPos = info.TargetPos;
    MoveOnStart = info.MoveOnStart;
    Time = info.Time;
    MoveType = info.MoveType;
    TriggerPos = info.TriggerPos;
    if (Trigger) {
        const engine::Vector3 p = Trigger->localPosition();
        // Only x and y come from the data; the trigger keeps its own depth.
        Trigger->SetLocalPosition({TriggerPos.x, TriggerPos.y, p.z});
    }
}

std::string MovingObstacle::GetSerializableData() const {
    ObsticleDeserializedInfo fields;
    fields.TargetPos = TargetPos;
    fields.TriggerPos = TriggerPos;
    fields.MoveOnStart = MoveOnStart;
    fields.Time = Time;
    fields.MoveType = MoveType;
    engine::Json j = engine::Json::object();
    j["Type"] = static_cast<int>(Type);
    // Puts the fields flat beside Type instead of nesting them. Naming the value in the loop's
    // init keeps it alive while items() refers to it.
    for (const engine::Json fieldsJson = engine::JsonUtility::ToJsonValue(fields);
         const auto& [key, value] : fieldsJson.items())
        j[key] = value;
    j["TimeBaseAnim"] = TimeBaseAnim;
    j["SpeedBaseAnim"] = SpeedBaseAnim;
    j["Speed"] = Speed;
    return engine::DumpJson(j);
}
