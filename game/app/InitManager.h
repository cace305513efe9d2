#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class UIController;

/// The run intro: a truck carries the hero onto the track; once it is past the start mark the
/// run may begin.
class InitManager final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<UIController> _uiController;
    engine::Ref<engine::GameObject> _track;
    engine::Ref<engine::Transform> _trackTargetPos;
    engine::Ref<engine::Transform> _trackStartRunPos;
    float _trackSpeed = 6.0f;

    /// Raised on every frame of the ride once the truck is past the start mark.
    engine::Event<> TrackReachedStartPoint;

    void OnPaused(bool paused);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine Ride();
    bool _started = false;
    bool _riding = false;
};
