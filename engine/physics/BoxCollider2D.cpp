/*
 * Holds a rectangle's size and describes it as a box shape; only a real change of size marks the
 * shape dirty.
 */
#include "engine/physics/BoxCollider2D.h"

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
    if (_size == size)
        return;
    _size = size;
    ShapeChanged();
}

Collider2D::ShapeDesc BoxCollider2D::Describe() const {
    ShapeDesc desc;
    desc.kind = ShapeKind::Box;
    desc.size = _size;
    return desc;
}

} // namespace engine
