/*
 * Ties a component to its object and to the two schedulers that drive it. Enabling goes through
 * PlayerLoop::Refresh, and destruction is handed to PlayerLoop as well, while routines go to
 * RoutineScheduler with the component as owner. The object pointer is set only on attachment, so a
 * constructor must not use the object's transform, name or tag.
 */
#include "engine/core/Component.h"

#include "engine/core/PlayerLoop.h"
#include "engine/core/RoutineScheduler.h"

#include <cassert>

namespace engine {

Component::Component() = default;

// A component that was built but never attached has nothing to give back to the player loop.
Component::~Component() {
    if (_attached)
        PlayerLoop::Detached(*this);
}

Transform& Component::transform() const { return _gameObject->transform(); }

const std::string& Component::objectName() const { return _gameObject->name(); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    PlayerLoop::Refresh(*this);
}

bool Component::isActiveAndEnabled() const { return _enabled && _gameObject->activeInHierarchy(); }

bool Component::isDestroying() const { return _destroying || _gameObject->_destroying; }

bool Component::CompareTag(std::string_view tag) const { return _gameObject->CompareTag(tag); }

// Only the object's activity counts here, so a disabled component on an active object can still
// start routines.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (_destroying || !_gameObject->activeInHierarchy())
        return {}; // an inactive object runs no routines; the frame is dropped with the Routine
    return RoutineScheduler::Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { RoutineScheduler::Stop(*this, handle); }

void Component::StopAllRoutines() { RoutineScheduler::StopAll(*this); }

// In builds without assertions, a call on a still enabled component leaves _started as it was.
void Component::ResetStart() {
    assert(!_onEnabled && "ResetStart is for a component that is not active and enabled");
    if (!_onEnabled)
        _started = false;
}

// Exposing a name again replaces its operation, so names stay unique.
void Component::ExposeOperation(std::string name, std::function<void()> operation) {
    for (auto& [n, op] : _operations) {
        if (n == name) {
            op = std::move(operation);
            return;
        }
    }
    _operations.emplace_back(std::move(name), std::move(operation));
}

bool Component::CallOperation(std::string_view name) {
    for (auto& [n, op] : _operations) {
        if (n == name) {
            op();
            return true;
        }
    }
    return false;
}

bool Component::HasOperation(std::string_view name) const {
    for (const auto& entry : _operations)
        if (entry.first == name)
            return true;
    return false;
}

void Component::RequestDestroy() { PlayerLoop::QueueDestroy(*this); }

void Component::DestroyNow() { PlayerLoop::DestroyComponentNow(*this); }

} // namespace engine
