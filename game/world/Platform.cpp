/*
 * Places a platform at its authored position and writes its size and type as JSON text.
 */
#include "game/world/Platform.h"

#include "engine/core/Transform.h"
#include "engine/io/Json.h"
#include "game/world/PlatformData.h"

void Platform::Rebuild(const PlatformDeserializedInfo&, engine::Vector2 position) {
    // Depth comes from the template: position (5, 1) on a platform at z = 2 gives (5, 1, 2).
    const engine::Vector3 p = transform().localPosition();
    transform().SetLocalPosition({position.x, position.y, p.z});
}

std::string Platform::GetSerializableData() const {
    engine::Json j = engine::Json::object();
    j["Size"] = Size;
    j["PlatformType"] = static_cast<int>(PlatformType);
    return engine::DumpJson(j);
}
