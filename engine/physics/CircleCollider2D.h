#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

/// A circle collider. Radius in the object's own units, scaled by the larger of its transform's
/// x and y scales; default 0.5.
class CircleCollider2D final : public Collider2D {
public:
    float radius() const { return _radius; }
    /// Takes effect at the next fixed step. A negative radius counts as positive.
    void SetRadius(float radius);

private:
    ShapeDesc Describe() const override;

    float _radius = 0.5f;
};

} // namespace engine
