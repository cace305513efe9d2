#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "game/world/PlatformType.h"

#include <string>

struct PlatformDeserializedInfo;

/// Ground the hero runs on, part of a pattern; on the ground layer. The base kind only stands
/// there; moving and falling platforms derive from it.
class Platform : public engine::Component {
public:
    /// Set on the template; no behaviour reads it (1, 2 or 3 for single, double, triple).
    int Size = 1;
    ::PlatformType PlatformType = ::PlatformType::SingleStaticPlatform;

    virtual void OnStart() {}
    virtual void LoadEditorData() {}
    /// Authoring: puts the platform at its local position in the pattern. Kinds with more fields
    /// copy theirs from the info.
    virtual void Rebuild(const PlatformDeserializedInfo& info, engine::Vector2 position);
    /// The platform's serialised fields as JSON text (what PlatformData::PlatformJson holds).
    virtual std::string GetSerializableData() const;
    /// Fills the platform's own spawn points; called when its pattern is placed with pick-ups.
    virtual void SpawnPickUps() {}
};
