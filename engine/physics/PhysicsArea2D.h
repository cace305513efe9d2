#pragma once

#include "engine/core/Vector2.h"
#include "engine/physics/Physics2D.h"

#include <array>
#include <cstdint>
#include <optional>

class b2Fixture;

namespace engine {

class Collider2D;
class PhysicsWorld;

/// The colliders in one box of the physics world, found with one query of the world's tree, and
/// ray casts against only those. Many short rays inside the box then cost a few shape tests each
/// instead of a walk of the world's tree apiece, and a ray cast here finds exactly what
/// Physics2D::Raycast finds (the same collider, point, normal and distance, ties and rays that
/// start inside a collider included). A ray that leaves the box, or a box with more than
/// kCapacity colliders, is cast in the world instead. What it gathered holds until the world
/// changes what its queries see (a step, a collider made, destroyed, enabled or moved to another
/// layer, a body moved or switched outside a step: PhysicsWorld::queryVersion); from then on
/// every ray goes to the world until it gathers again, so an answer is never an old one.
/// Fixed capacity, no allocation. Main thread only.
class PhysicsArea2D {
public:
    static constexpr int kCapacity = 256;

    /// Finds the colliders on the mask's layers that may reach into the box between the corners
    /// (world units), in the order the world's own queries meet them. False when there is no
    /// physics or more than kCapacity were there (ray casts then go to the world).
    bool Gather(Vector2 min, Vector2 max, int layerMask = Physics2D::AllLayers);
    /// Forgets what it gathered.
    void Clear();
    /// Whether what it gathered still stands: the rays it can answer are answered from it.
    bool current() const;

    /// The colliders gathered (a collider may be there whose shape only nearly reaches the box).
    int count() const { return _count; }
    Collider2D* collider(int index) const { return _entries[static_cast<std::size_t>(index)].collider; }

    /// As Physics2D::Raycast, for rays inside the gathered box.
    std::optional<RaycastHit2D> Raycast(Vector2 origin, Vector2 direction,
                                        float distance = Physics2D::Infinity,
                                        int layerMask = Physics2D::AllLayers) const;

private:
    struct Entry {
        b2Fixture* fixture = nullptr;
        Collider2D* collider = nullptr;
        std::uint32_t layerBit = 0;
        bool trigger = false;
        /// A box around the shape as the world last placed it.
        float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    };

    std::array<Entry, kCapacity> _entries{};
    const PhysicsWorld* _world = nullptr; // the world gathered from, and its query version then
    std::uint64_t _version = 0;
    int _count = 0;
    bool _complete = false;
    std::uint32_t _mask = 0;
    Vector2 _min;
    Vector2 _max;
};

} // namespace engine
