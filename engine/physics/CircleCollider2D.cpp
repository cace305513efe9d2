/*
 * Holds a circle's radius and describes it as a circle shape; only a real change of radius marks
 * the shape dirty.
 */
#include "engine/physics/CircleCollider2D.h"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
    if (_radius == radius)
        return;
    _radius = radius;
    ShapeChanged();
}

Collider2D::ShapeDesc CircleCollider2D::Describe() const {
    ShapeDesc desc;
    desc.kind = ShapeKind::Circle;
    desc.radius = _radius;
    return desc;
}

} // namespace engine
