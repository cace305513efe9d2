#pragma once

#include "engine/core/Vector3.h"

namespace engine {

/// An axis-aligned box in world units: a renderer's extent.
struct Bounds {
    Vector3 center{};
    Vector3 extents{}; // half the size

    constexpr Bounds() = default;
    constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

    constexpr Vector3 size() const { return extents * 2.0f; }
    constexpr Vector3 min() const { return center - extents; }
    constexpr Vector3 max() const { return center + extents; }
    /// Whether the point lies inside in x and y (z is ignored: the game is 2D).
    constexpr bool Contains2D(Vector3 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    constexpr bool operator==(const Bounds&) const = default;
};

} // namespace engine
