/*
 * Reaches the other side's object through its collider and hands out contact points by checked
 * index.
 */
#include "engine/physics/Collision2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace engine {

GameObject& Collision2D::gameObject() const { return _collider->gameObject(); }

Transform& Collision2D::transform() const { return _collider->transform(); }

const ContactPoint2D& Collision2D::GetContact(int index) const {
    // Static because the method returns a reference, which must outlive the call.
    static const ContactPoint2D kNone{};
    if (index < 0 || index >= _contactCount)
        return kNone;
    return _contacts[index];
}

} // namespace engine
