/*
 * Senses the ground under the hero's feet and reports what they run into. A ray probes for ground
 * at each fixed update, while ground collisions record whether the latest one was a landing;
 * IsGrounded needs both. Obstacles go to the GameController with a hit point, and out-of-bounds
 * objects end in a published death, whether met as solid bodies or as triggers.
 */
#include "game/character/GroundColliderChecker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Physics2D.h"
#include "game/app/LayersInfo.h"
#include "game/character/CharacterController.h"
#include "game/run/GameController.h"

void GroundColliderChecker::Start() { _gameController = GameController::GetInstance(); }

// Switches the collider alone: the probe casts its own ray, and goingFromTop keeps its last value.
void GroundColliderChecker::SwitchCollider(bool state) {
    if (GroundCollider)
        GroundCollider->SetEnabled(state);
}

void GroundColliderChecker::FixedUpdate() {
    const engine::Vector2 origin = transform().position();
    grounded =
        engine::Physics2D::Raycast(origin, engine::Vector2::down(), 0.1f, LayersInfo::GroundMask).has_value();
}

void GroundColliderChecker::OnCollisionEnter2D(const engine::Collision2D& collision) {
    engine::GameObject& other = collision.gameObject();
    const int layer = other.layer();
    if (layer == LayersInfo::WhatIsOutOfBounds) {
        if (Character) {
            Character->ResetCharacter();
            Character->PublishPlayerDead();
        }
    } else if (layer == LayersInfo::WhatIsObsticle) {
        if (auto* gc = GameController::GetInstance())
            gc->CharacterHitObstacle(other, collision.GetContact(0).point);
    } else if (layer == LayersInfo::WhatIsGround) {
        // Of the ground contacts that begin in one physics step, a landing decides: the order in
        // which the physics world reports them is an accident of its broad phase.
        const std::int64_t step = engine::Time::fixedStepCount();
        // Landing in step 50 and then a disabled contact in step 50 stays true; a disabled contact
        // alone in step 51 gives false.
        goingFromTop = collision.enabled() || (step == _groundEnterStep && goingFromTop);
        _groundEnterStep = step;
    }
}

void GroundColliderChecker::OnTriggerEnter2D(engine::Collider2D& otherCollider) {
    engine::GameObject& other = otherCollider.gameObject();
    if (other.layer() == LayersInfo::WhatIsOutOfBounds) {
        if (Character)
            Character->PublishPlayerDead();
    } else if (other.layer() == LayersInfo::WhatIsObsticle) {
        if (auto* gc = GameController::GetInstance())
            gc->CharacterHitObstacle(other, TriggerHitPoint(transform(), other));
    }
}

engine::Vector2 TriggerHitPoint(const engine::Transform& sensor, const engine::GameObject& obstacle) {
    const engine::Vector2 self = sensor.position();
    // Aims at the obstacle's position, not its edge: from (0, 0) towards (3, 4) the direction is
    // (0.6, 0.8) and the point (0.18, 0.24).
    const engine::Vector2 toward = (engine::Vector2(obstacle.transform().position()) - self).normalized();
    return self + toward * 0.3f;
}

engine::Routine GroundColliderChecker::ChangeObsticleLayer(engine::Ref<engine::GameObject> obj) {
    co_await engine::WaitForSeconds{0.1f};
    // Tested after the wait, since the obstacle may be gone by then.
    if (obj)
        obj->SetLayer(LayersInfo::WhatIsHiddenObsticle);
}

void GroundColliderChecker::OnDestroy() { StopAllRoutines(); }
