#include "game/world/Obstacle.h"

#include "engine/core/GameObject.h"
#include "engine/io/Json.h"
#include "game/world/ObsticleData.h"

std::string Obstacle::GetSerializableData() const {
    engine::Json j = engine::Json::object();
    j["Type"] = static_cast<int>(Type);
    return engine::DumpJson(j);
}

void Obstacle::Rebuild(const ObsticleDeserializedInfo&, engine::Vector2 pos) {
    const engine::Vector3 p = transform().localPosition();
    transform().SetLocalPosition({pos.x, pos.y, p.z});
}

void Obstacle::DestroyThis() { engine::Object::Destroy(&gameObject()); }

void Obstacle::PlayAnimation() {
    if (ObstclAnimator)
        ObstclAnimator->SetEnabled(true);
}
