/*
 * Gives obstacles their common behaviour: saving their type, taking a place in the pattern,
 * reacting, and going away by destruction or, when pooled, by deactivation.
 */
#include "game/world/Obstacle.h"

#include "engine/core/GameObject.h"
#include "engine/io/Json.h"
#include "game/world/ObsticleData.h"

std::string Obstacle::GetSerializableData() const {
    engine::Json j = engine::Json::object();
    // Saved as a number, so changing the values of ObstacleType changes what existing data means.
    j["Type"] = static_cast<int>(Type);
    return engine::DumpJson(j);
}

void Obstacle::Rebuild(const ObsticleDeserializedInfo&, engine::Vector2 pos) {
    // Read first to keep the depth, as pos holds only x and y.
    const engine::Vector3 p = transform().localPosition();
    transform().SetLocalPosition({pos.x, pos.y, p.z});
}

void Obstacle::DestroyThis() {
    if (!_keepForReuse) {
        engine::Object::Destroy(&gameObject());
        return;
    }
    // When a destruction would have happened: what else meets it in this frame still finds it.
    StartRoutine(HideAtEndOfFrame());
}

engine::Routine Obstacle::HideAtEndOfFrame() {
    co_await engine::WaitForEndOfFrame{};
    gameObject().SetActive(false);
}

void Obstacle::PlayAnimation() {
    if (ObstclAnimator)
        ObstclAnimator->SetEnabled(true);
}
