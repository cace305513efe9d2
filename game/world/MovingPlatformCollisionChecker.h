#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

/// The object a contact's other side belongs to as a rider: the object of its body (the hero,
/// tagged "Player"), or the collider's own object when it has no body.
engine::GameObject& RiderOf(const engine::Collision2D& collision);

/// On a moving platform's solid surface: the hero landing on it (an enabled contact) rides as a
/// child of this object and is let go when the contact ends.
class MovingPlatformCollisionChecker final : public engine::Component {
public:
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnCollisionExit2D(const engine::Collision2D& collision) override;
};
