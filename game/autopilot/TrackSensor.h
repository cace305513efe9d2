#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/physics/PhysicsArea2D.h"

#include <array>
#include <cstdint>

namespace engine {
class Collider2D;
}

class FallingPlatform;
class MovingObstacle;
class MovingPlatform;

/// An axis-aligned box in world units.
struct TrackBox {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;

    bool Overlaps(const TrackBox& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    TrackBox Moved(engine::Vector2 d) const { return {left + d.x, bottom + d.y, right + d.x, top + d.y}; }
    TrackBox Union(const TrackBox& o) const;
};

/// The world box of a box or circle collider as it stands now.
TrackBox ColliderBox(const engine::Collider2D& collider);

/// What the autopilot knows of the track around the hero: the surfaces he can land on and the
/// hazards he must not touch, found with ray casts against the ground and obstacle layers and
/// followed from frame to frame (position, velocity, and for things that move back and forth
/// the whole space they have been seen to sweep). Each frame one query of the physics world
/// gathers the shapes around the hero and the rays are cast against those only; what it follows
/// keeps what it needs of its collider (the shape's kind, the parts that move it) from the moment
/// it is found. Fixed capacity: no allocation while it runs.
class TrackSensor {
public:
    enum class Kind : std::uint8_t { Surface, Hazard };
    /// How a thing moves, as far as prediction goes.
    enum class Motion : std::uint8_t { Still, Straight, BackAndForth };
    /// The collider's kind, found once: its box is measured each frame without looking again.
    enum class Shape : std::uint8_t { Box, Circle, Other };

    struct Body {
        engine::Ref<engine::Collider2D> collider;
        std::int64_t id = 0;
        Kind kind = Kind::Surface;
        Motion motion = Motion::Still;
        TrackBox box;
        /// Every box it has been seen in (for things that move back and forth).
        TrackBox swept;
        engine::Vector2 velocity;
        /// A solid block whose side the hero should not run into (a brick platform body).
        bool block = false;
        /// A platform that drops away once landed on, and how long it has been falling (-1: not
        /// yet).
        bool fallsWhenLanded = false;
        float fallingFor = -1.0f;
        /// For something moving once to a target: how far it still has to go (it stops there).
        bool stops = false;
        engine::Vector2 toStop;
        engine::Ref<MovingPlatform> platform;
        engine::Ref<MovingObstacle> mover;
        engine::Ref<FallingPlatform> falling;
        Shape shape = Shape::Other;
        int seenFrames = 0;
    };

    static constexpr int kCapacity = 96;

    /// Gathers the shapes around the hero (root at heroPos), casts this frame's rays among them
    /// and refreshes what it follows.
    /// dt is the game time since the last call.
    void Sense(engine::Vector2 heroPos, float dt);
    void Clear();

    int count() const { return _count; }
    const Body& body(int i) const { return _bodies[static_cast<std::size_t>(i)]; }
    /// How far right the sensor has looked: what lies beyond is unknown, not empty.
    float reach() const { return _reach; }
    /// Rays cast in the last call (for measurements).
    int raysLastSense() const { return _rays; }

private:
    /// The body followed for the collider (found now if new); nullptr when it is full.
    Body* Register(engine::Collider2D& collider, Kind kind);
    void CastColumn(float x, float yTop, int mask, Kind kind, int levels);
    void Refresh(engine::Vector2 heroPos, float dt);

    std::array<Body, kCapacity> _bodies{};
    engine::PhysicsArea2D _area;
    int _count = 0;
    int _frame = 0;
    int _rays = 0;
    float _reach = 0.0f;
};
