#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"

namespace engine {

/// How a body moves: Dynamic bodies are moved by gravity, forces and contacts; Kinematic bodies
/// only by their velocity and by code; Static bodies do not move in the simulation.
enum class RigidbodyType2D { Dynamic, Kinematic, Static };

/// Force: applied during the next fixed step only (the velocity changes by force / mass x the step).
/// Impulse: changes the velocity at once by impulse / mass.
enum class ForceMode2D { Force, Impulse };

/// A 2D physics body. The colliders on its object and on its descendants (down to the next body)
/// become its shapes, with their pose relative to it. Before each fixed step a transform moved by
/// code, a tween or a moving parent moves the body (its velocity kept); after the step the
/// transform follows the body. World units are metres, angles degrees, time seconds.
///
/// Properties can be set at any time, also before the body exists (inactive or disabled object);
/// they apply when it is created. Not to be used from other threads.
class Rigidbody2D final : public Component {
public:
    RigidbodyType2D bodyType() const { return _bodyType; }
    /// Changing the type ends the body's current contacts (exit callbacks follow at the next step).
    void SetBodyType(RigidbodyType2D type);
    /// Kinematic rather than dynamic.
    bool isKinematic() const { return _bodyType == RigidbodyType2D::Kinematic; }
    void SetIsKinematic(bool kinematic);

    /// Linear velocity in metres per second.
    Vector2 velocity() const;
    void SetVelocity(Vector2 velocity);
    /// Angular velocity in degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    /// Multiplies the world's gravity for this body; 0 makes it float. Default 1.
    float gravityScale() const { return _gravityScale; }
    void SetGravityScale(float scale);

    /// Mass in kilograms, independent of the colliders' sizes. Default 1; at least 0.0001.
    float mass() const { return _mass; }
    void SetMass(float mass);

    /// Keeps the rotation fixed (contacts and forces do not turn the body).
    bool freezeRotation() const { return _freezeRotation; }
    void SetFreezeRotation(bool freeze);

    /// False takes the body and its colliders out of the simulation (their contacts end) while
    /// keeping them attached; true puts them back.
    bool simulated() const { return _simulated; }
    void SetSimulated(bool simulated);

    /// The body's world position (the transform's while it has no body).
    Vector2 position() const;

    /// Adds a force (newtons) or an impulse (newton-seconds) at the centre of mass. Only dynamic
    /// bodies react; kinematic and static ones ignore it. Wakes the body.
    void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

    bool IsAwake() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;

    RigidbodyType2D _bodyType = RigidbodyType2D::Dynamic;
    float _gravityScale = 1.0f;
    float _mass = 1.0f;
    bool _freezeRotation = false;
    bool _simulated = true;
    // Kept while there is no body, so that a re-created body starts with them.
    Vector2 _velocity{};
    float _angularVelocity = 0.0f;
    int _slot = -1; // index in the physics world while registered
};

} // namespace engine
