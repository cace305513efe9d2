/*
 * Moves the camera along two independent paths. LateUpdate changes x to chase the hero once the
 * run controller reports that following is on, while the zoom tweens change the view size and y.
 * Awake must run first: it records the start and zoomed-out positions and the follow offset that
 * the later steps use. Distances at the edges come from the visible rectangle, so they adapt to
 * the screen's shape.
 */
#include "game/character/CameraController.h"

#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "game/run/GameController.h"

#include <cmath>

void CameraController::Awake() {
    _zoomOptions.name.reserve(64); // the zoom's tween names, kept between zooms
    // The first camera to wake stays the shared instance; OnDestroy clears it only if it is this
    // one, so destroying another leaves it in place.
    if (!Instance)
        Instance = this;
    const engine::Rect view = OrthographicBounds();
    if (SpawnTriggerPoint) {
        engine::Transform& t = SpawnTriggerPoint->transform();
        t.SetPosition({view.x - 2.0f, t.position().y, 0.0f});
    }
    const engine::Vector3 p = transform().position();
    _prevPos = _startPos = {p.x, p.y};
    _maxPos = _startPos + engine::Vector2{_xDist, _yDist};
    if (StartFollTrg) {
        StartFollTrg->SetPosition({view.x + 5.0f, view.y, 0.0f});
        // The mark's distance from world x 0 becomes the camera's lead over the hero. With the
        // camera at x 0, size 5 and a 16:9 screen, the left edge is -8.89, the mark lands at -3.89
        // and the lead is 3.89.
        _offset = std::fabs(StartFollTrg->position().x);
    }
    _gameController = GameController::GetInstance();
}

void CameraController::OnDestroy() {
    if (Instance.get() == this)
        Instance.reset();
}

engine::Rect CameraController::OrthographicBounds() const {
    const float size = MainCamera ? MainCamera->orthographicSize() : _cameraSizeMin;
    const float aspect = static_cast<float>(engine::Screen::width()) /
                         static_cast<float>(std::max(1, engine::Screen::height()));
    // The orthographic size is half the view's height: size 5 gives 10 units, or 17.78 wide at
    // 16:9.
    const float height = 2.0f * size;
    const float width = aspect * height;
    const engine::Vector3 c = MainCamera ? MainCamera->transform().position() : transform().position();
    return engine::Rect{c.x - width / 2.0f, c.y - height / 2.0f, width, height};
}

engine::Vector3 CameraController::GetSpawnTriggerPointPosition() const {
    return SpawnTriggerPoint ? SpawnTriggerPoint->transform().position() : transform().position();
}

bool CameraController::CheckStartFollowingPosition(engine::Vector3 playerPosition) const {
    // With no mark the answer stays true, so CharacterController::Update, which turns following on
    // at false, leaves it off.
    if (!StartFollowingTrigger)
        return true;
    return playerPosition.x <= StartFollowingTrigger->position().x;
}

void CameraController::Update() {
    const engine::Vector3 p = transform().position();
    // Distance moved since the previous Update, in units per frame rather than per second.
    // LateUpdate does the following, so its step shows up here a frame later.
    _cameraSpeed = p.x - _prevPos.x;
    _prevPos = {p.x, p.y};
}

void CameraController::LateUpdate() {
    if (!_gameController)
        _gameController = GameController::GetInstance();
    if (!_gameController || !_gameController->IsCameraFolloving() || !Target)
        return;
    const engine::Vector3 camera = transform().position();
    // Measured to the hero himself, height and depth included, so the step has a floor even when x
    // is level: at distance 10 and 60 frames a second it is (10 + 0.125) / 60, about 0.17 units.
    const float d = engine::Vector3::Distance(camera, Target->position());
    lastPlayerPosition = {Target->position().x + _offset, camera.y, camera.z};
    // Faster the farther behind: a camera far from its goal catches up quickly.
    const float maxStep = (d + smoothSpeed) * engine::Time::deltaTime();
    const float dx = lastPlayerPosition.x - camera.x;
    // The last step is cut to the remaining distance, so the camera lands on its goal instead of
    // swinging past it.
    const float moved = std::fabs(dx) <= maxStep ? dx : (dx > 0 ? maxStep : -maxStep);
    transform().SetPosition({camera.x + moved, camera.y, camera.z});
}

void CameraController::Zoom(const char* sizeName, const char* moveSuffix, float size, float y) {
    // The tweens run on this component's own object, so they end with it; a plain pointer fits
    // std::function's own room, and the kept options keep their name's, so a zoom allocates nothing.
    CameraController* self = this;
    engine::TweenOptions& o = _zoomOptions;
    o.time = 1.0f;
    o.easeType = engine::EaseType::easeInOutCubic;
    o.name.assign(sizeName);
    // Both tweens start from the present values, so a zoom begun halfway through another does not
    // jump. Without a camera the size runs from the target to itself.
    const float fromSize = MainCamera ? MainCamera->orthographicSize() : size;
    engine::Tween::ValueTo(gameObject(), fromSize, size, o, [self](float v) { self->ChangeCameraSize(v); });
    o.name.assign(gameObject().name()).append(moveSuffix);
    engine::Tween::ValueTo(gameObject(), transform().position().y, y, o,
                           [self](float v) { self->ChangeCameraY(v); });
}

void CameraController::PostponeCamera() { Zoom("CAMERA_SCALE", "_move", _cameraSizeMax, _maxPos.y); }

void CameraController::BringCloserCamera() {
    Zoom("CAMERA_SCALE_BACK", "_moveBack", _cameraSizeMin, _startPos.y);
}

void CameraController::ChangeCameraSize(float size) {
    if (MainCamera)
        MainCamera->SetOrthographicSize(size);
}

void CameraController::ChangeCameraY(float y) {
    // x is read afresh on each tween step, so a zoom keeps the progress LateUpdate has made in
    // following.
    const engine::Vector3 p = transform().position();
    transform().SetPosition({p.x, y, p.z});
}
