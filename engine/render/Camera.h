#pragma once

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Vector3.h"
#include "engine/render/Rect.h"

#include <vector>

namespace engine {

/// An orthographic camera looking down the z axis at the world. It shows a world rectangle
/// centred on its object's position, 2 x orthographicSize units high and aspect times that wide,
/// the aspect coming from the screen. Rotation of the camera's object is ignored. Cameras draw in
/// order of depth (lowest first); each clears to its background colour when clearFlags says so.
class Camera final : public Component {
public:
    Camera();
    ~Camera() override;

    /// Half the visible height, in world units (default 5).
    float orthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size);

    Color backgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color color) { _backgroundColor = color; }
    /// Whether the camera fills the screen with its background colour before drawing (default
    /// true); a camera drawn over another one turns it off.
    bool clearBackground() const { return _clearBackground; }
    void SetClearBackground(bool clear) { _clearBackground = clear; }

    int depth() const { return _depth; }
    void SetDepth(int depth) { _depth = depth; }

    /// The screen's size in pixels (Screen).
    int pixelWidth() const;
    int pixelHeight() const;
    /// Width over height of the screen.
    float aspect() const;
    /// Screen pixels per world unit.
    float pixelsPerUnit() const;

    /// A screen point (pixels, origin bottom left) to the world; z of the result is the camera's z
    /// plus screen.z.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    /// A world point to screen pixels; z of the result is world.z minus the camera's z.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// The world rectangle the camera shows.
    Rect visibleWorldRect() const;

    /// The first enabled camera (in creation order) on an active object tagged "MainCamera", else
    /// the first enabled camera at all; nullptr when there is none.
    static Camera* main();
    /// Every camera, enabled or not, in no particular order.
    static const std::vector<Camera*>& all();

private:
    float _orthographicSize = 5.0f;
    Color _backgroundColor = Color::FromBytes(49, 77, 121);
    bool _clearBackground = true;
    int _depth = 0;
    std::size_t _registryIndex = 0;
};

} // namespace engine
