#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

/// A rectangle collider. Size in the object's own units (scaled by its transform); default 1 x 1.
class BoxCollider2D final : public Collider2D {
public:
    Vector2 size() const { return _size; }
    /// Takes effect at the next fixed step. Negative sizes count as positive.
    void SetSize(Vector2 size);

private:
    ShapeDesc Describe() const override;

    Vector2 _size{1.0f, 1.0f};
};

} // namespace engine
