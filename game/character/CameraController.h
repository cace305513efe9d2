#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Rect.h"

namespace engine {
class Camera;
class GameObject;
class Transform;
} // namespace engine

class GameController;

/// Follows the hero with the run's orthographic camera, zooms out and back in at the camera
/// marks of the track, and places the hero's spawn point and start-following mark from the
/// visible area.
class CameraController final : public engine::Component {
public:
    static CameraController* GetInstance() { return Instance.get(); }

    // Set in the scene.
    engine::Ref<engine::GameObject> SpawnTriggerPoint;
    engine::Ref<engine::Transform> StartFollowingTrigger;
    engine::Ref<engine::Camera> MainCamera;
    engine::Ref<engine::Transform> SpawnTrigger;
    engine::Ref<engine::Transform> DestroyTrg;
    engine::Ref<engine::Transform> StartFollTrg;
    engine::Ref<engine::Transform> Target;
    float smoothSpeed = 0.125f;

    static constexpr float _xDist = 1.5f;
    static constexpr float _yDist = 1.27f;
    static constexpr float _cameraSizeMax = 6.5f;
    static constexpr float _cameraSizeMin = 5.0f;

    engine::Vector3 GetSpawnTriggerPointPosition() const;
    /// True while the hero is not past the start-following mark.
    bool CheckStartFollowingPosition(engine::Vector3 playerPosition) const;
    float GetCameraSpeed() const { return _cameraSpeed; }
    void PostponeCamera();
    void BringCloserCamera();
    void ChangeCameraSize(float size);
    void ChangeCameraY(float y);
    /// The visible world rectangle.
    engine::Rect OrthographicBounds() const;
    float followOffset() const { return _offset; }
    engine::Vector2 startPosition() const { return _startPos; }
    engine::Vector2 zoomedOutPosition() const { return _maxPos; }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Zoom(const char* sizeName, const char* moveSuffix, float size, float y);
    engine::TweenOptions _zoomOptions;

    static inline engine::Ref<CameraController> Instance;
    engine::Ref<GameController> _gameController;
    engine::Vector2 _startPos, _maxPos, _prevPos;
    float _cameraSpeed = 0.0f;
    float _offset = 0.0f;
    engine::Vector3 lastPlayerPosition;
};
