#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class GameObject;
class Transform;
class Collider2D;
class Collision2D;

/// Behaviour attached to a game object. The engine calls, in this order over a component's life:
/// Awake (at creation when its object is active, else at the object's first activation),
/// OnEnable (each time it becomes active and enabled), Start (once, before its first Update),
/// then every frame Update and LateUpdate and every fixed step FixedUpdate, OnDisable when it
/// stops being active and enabled, and OnDestroy when it is destroyed. A component only takes a
/// place in the per-frame lists for the callbacks it overrides.
///
/// The callbacks are public so that the engine can tell which ones a type overrides; game code
/// does not call them.
class Component : public Object {
public:
    Component();
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    Transform& transform() const;

    /// The object's name (a component has no name of its own).
    const std::string& objectName() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    /// True once its own or its object's destruction has begun (while OnDisable and OnDestroy
    /// run); such a component should get no further callbacks.
    bool isDestroying() const;
    /// Makes Start run again before the component's next Update, as it does for a new component.
    /// For objects taken back into use from a pool: call it while the component is not active and
    /// enabled; Start then runs in the frame's start stage after it is enabled again.
    void ResetStart();
    /// Whether its type overrides any of the physics callbacks below (the physics calls only those).
    bool receivesPhysicsCallbacks() const { return (_callbacks & kPhysics) != 0; }
    /// Whether its type overrides OnCollisionStay2D or OnTriggerStay2D: the physics queues the
    /// stay callbacks of a touching pair only when a component on either side would hear them.
    bool receivesStayCallbacks() const { return (_callbacks & kStays) != 0; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    bool CompareTag(std::string_view tag) const;

    /// Starts a routine owned by this component; it runs at once up to its first wait. Routines
    /// stop when the component is destroyed or its object deactivated (not when it is disabled).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls an operation that the component exposed by name (controls and animation events use
    /// this). Returns false when it has no such operation.
    bool CallOperation(std::string_view name);
    bool HasOperation(std::string_view name) const;

    // Lifecycle callbacks, called by the engine.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// The object was given another parent (Transform::SetParent).
    virtual void OnTransformParentChanged() {}
    /// The object's children changed: one came, went or took another place among its siblings.
    virtual void OnTransformChildrenChanged() {}

    // Physics callbacks, delivered after each fixed step.
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionStay2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}

protected:
    /// Makes an operation callable by name; call it from the constructor or Awake.
    void ExposeOperation(std::string name, std::function<void()> operation);

    void RequestDestroy() override;
    void DestroyNow() override;

private:
    friend class GameObject;
    friend class PlayerLoop;

    enum Callback : unsigned { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kPhysics = 8, kStays = 16 };

    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _onEnabled = false; // OnEnable called, OnDisable not yet
    bool _started = false;
    bool _destroying = false;
    bool _attached = false; // counted by the player loop's list room
    unsigned _callbacks = 0;
    int _startSlot = -1;
    int _updateSlot = -1;
    int _fixedSlot = -1;
    int _lateSlot = -1;
    std::vector<std::pair<std::string, std::function<void()>>> _operations;
};

} // namespace engine

#include "engine/core/GameObject.h"
