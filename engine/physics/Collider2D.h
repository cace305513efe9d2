#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

class Rigidbody2D;

/// Base of the 2D collision shapes. A collider joins the nearest Rigidbody2D on its object or an
/// ancestor, with its pose relative to that body; without one it rides an implicit static body that
/// follows its own transform. The transform's scale scales the shape. The object's layer decides,
/// through the layer collision matrix (Physics2D), what it meets.
///
/// Changing the offset, the size or isTrigger takes effect at the next fixed step. Disabling the
/// collider, deactivating or destroying its object ends its contacts: the other sides get their
/// exit callbacks.
class Collider2D : public Component {
public:
    /// A trigger reports overlaps (OnTrigger*2D) and does not push anything.
    bool isTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool trigger);

    /// The shape's centre in the object's own axes (before its scale).
    Vector2 offset() const { return _offset; }
    void SetOffset(Vector2 offset);

    /// The body the collider is part of, or nullptr (implicit static body, or not in the simulation).
    Rigidbody2D* attachedRigidbody() const;

    /// Whether the world point lies inside the shape as it was at the last fixed step.
    bool OverlapPoint(Vector2 point) const;

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

protected:
    enum class ShapeKind { Box, Circle };
    struct ShapeDesc {
        ShapeKind kind = ShapeKind::Box;
        Vector2 size{1.0f, 1.0f}; // box
        float radius = 0.5f;      // circle
    };
    /// Subclasses call it when their size changes.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    virtual ShapeDesc Describe() const = 0;

    bool _isTrigger = false;
    Vector2 _offset{};
    int _slot = -1; // index in the physics world while registered
};

} // namespace engine
