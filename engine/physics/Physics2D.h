#pragma once

#include "engine/core/Vector2.h"

#include <limits>
#include <optional>

namespace engine {

class Collider2D;

/// A ray cast's hit. The collider pointer is valid for the current call.
struct RaycastHit2D {
    Collider2D* collider = nullptr;
    /// Where the ray met the shape, in world units.
    Vector2 point;
    /// The shape's surface normal there (against the ray when the ray starts inside the shape).
    Vector2 normal;
    /// From the origin to the point, in world units.
    float distance = 0.0f;
    /// distance / the cast's maximum distance.
    float fraction = 0.0f;
};

/// The 2D physics world's settings and queries. Needs a Physics2DModule added to the Application;
/// without one the calls log an error and do nothing (queries find nothing). Main thread only; the
/// settings reset to their defaults when the module starts.
class Physics2D {
public:
    static constexpr int AllLayers = -1;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    /// In metres per second squared. Starts from the settings "physics.gravityX" (0) and
    /// "physics.gravityY" (-9.81).
    static Vector2 gravity();
    static void SetGravity(Vector2 gravity);

    /// Whether objects on layers a and b (0..31) meet at all (contacts and triggers). Every pair
    /// meets by default. Existing contacts of a pair that becomes ignored end at the next step.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    /// The layers that a layer meets, one bit per layer.
    static int GetLayerCollisionMask(int layer);

    /// The closest collider on one of the mask's layers that the ray from origin along direction
    /// meets within distance (world units); nothing when it meets none, when the direction is zero
    /// or the distance negative. A ray starting inside a collider hits it at once (distance 0).
    /// Sees the shapes as they were at the last fixed step.
    static std::optional<RaycastHit2D> Raycast(Vector2 origin, Vector2 direction, float distance = Infinity,
                                               int layerMask = AllLayers);

    /// Whether queries report triggers. Default true.
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    /// Whether a ray that starts inside a collider hits it. Default true.
    static bool queriesStartInColliders();
    static void SetQueriesStartInColliders(bool hit);
};

} // namespace engine
