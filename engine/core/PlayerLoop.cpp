/*
 * Drives component callbacks through lists kept in one shared LoopState. Refresh compares a
 * component's wanted state with the one it was last told, calls Awake, OnEnable or OnDisable, and
 * registers it. A newly enabled component waits in the start list until RunStarts calls Start and
 * moves it to the lists of the per-frame callbacks it overrides. Callbacks may change a list while
 * it is walked, so removals leave empty slots, which Compact closes after the deferred destroys.
 * Nothing here locks, so calls must come from one thread.
 */
#include "engine/core/PlayerLoop.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {
namespace {

// A queued object may be freed before its turn, so check the token before using the pointer.
struct Pending {
    Object* object = nullptr;
    std::shared_ptr<detail::LifeToken> life;
};

struct LoopState {
    std::vector<Component*> starts;
    std::vector<Component*> updates;
    std::vector<Component*> fixed;
    std::vector<Component*> late;
    bool holes = false;
    std::vector<Pending> destroyQueue;
    std::vector<Pending> activationQueue;
    int buildDepth = 0;
    // Live attached components, all of them and those with each per-frame callback.
    std::size_t components = 0;
    std::size_t updating = 0;
    std::size_t fixedUpdating = 0;
    std::size_t lateUpdating = 0;
};

LoopState& S() {
    static LoopState s;
    return s;
}

// The slot is the component's index in the list, or -1 when it is not there; that makes a repeated
// Put harmless and lets Take work without a search.
void Put(std::vector<Component*>& list, int& slot, Component* c) {
    if (slot >= 0)
        return;
    slot = static_cast<int>(list.size());
    list.push_back(c);
}

void Take(std::vector<Component*>& list, int& slot) {
    if (slot < 0)
        return;
    // Emptied, not erased: erasing would shift later entries under a running loop and make their
    // slots wrong.
    list[static_cast<std::size_t>(slot)] = nullptr;
    slot = -1;
    S().holes = true;
}

// Closes the gaps in order and renumbers: [A, empty, C] becomes [A, C] and C's slot goes from 2 to
// 1. Must not run while the list is being walked.
void Tidy(std::vector<Component*>& list, int Component::*slot) {
    std::erase(list, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->*slot = static_cast<int>(i);
}

/// Room in a list for `needed` entries, grown by at least half again so that a scene of many
/// objects is not copied once per object.
void KeepRoom(std::vector<Component*>& list, std::size_t needed) {
    // With capacity 8 and 9 needed, it reserves max(9, 8 + 4) = 12.
    if (list.capacity() < needed)
        list.reserve(std::max(needed, list.capacity() + list.capacity() / 2));
}

template <class F> void RunList(std::vector<Component*>& list, F call) {
    // Index loop: callbacks may add components (appended) or remove them (slots emptied).
    for (std::size_t i = 0; i < list.size(); ++i)
        if (Component* c = list[i])
            call(*c);
}

} // namespace

void PlayerLoop::Register(Component& c) {
    LoopState& s = S();
    // A component that has not started goes to the start list alone, so no per-frame callback
    // comes before its Start.
    if (!c._started) {
        Put(s.starts, c._startSlot, &c);
        return;
    }
    if (c._callbacks & Component::kUpdate)
        Put(s.updates, c._updateSlot, &c);
    if (c._callbacks & Component::kFixedUpdate)
        Put(s.fixed, c._fixedSlot, &c);
    if (c._callbacks & Component::kLateUpdate)
        Put(s.late, c._lateSlot, &c);
}

void PlayerLoop::Attached(const Component& c) {
    LoopState& s = S();
    KeepRoom(s.starts, ++s.components);
    if (c._callbacks & Component::kUpdate)
        KeepRoom(s.updates, ++s.updating);
    if (c._callbacks & Component::kFixedUpdate)
        KeepRoom(s.fixed, ++s.fixedUpdating);
    if (c._callbacks & Component::kLateUpdate)
        KeepRoom(s.late, ++s.lateUpdating);
}

void PlayerLoop::Detached(const Component& c) {
    LoopState& s = S();
    --s.components;
    if (c._callbacks & Component::kUpdate)
        --s.updating;
    if (c._callbacks & Component::kFixedUpdate)
        --s.fixedUpdating;
    if (c._callbacks & Component::kLateUpdate)
        --s.lateUpdating;
}

PlayerLoop::Room PlayerLoop::room() {
    const LoopState& s = S();
    return {s.starts.capacity(), s.updates.capacity(), s.fixed.capacity(), s.late.capacity()};
}

void PlayerLoop::Unregister(Component& c) {
    LoopState& s = S();
    Take(s.starts, c._startSlot);
    Take(s.updates, c._updateSlot);
    Take(s.fixed, c._fixedSlot);
    Take(s.late, c._lateSlot);
}

// Safe to repeat, as it acts just on a difference between the wanted state and the flags. Awake,
// OnEnable and OnDisable can disable or destroy the component, so its state is read again after
// each.
void PlayerLoop::Refresh(Component& c) {
    if (c._destroying)
        return;
    LoopState& s = S();
    // Held back until EndBuild; the same component may be queued twice, and the second Refresh
    // then finds nothing to change.
    if (s.buildDepth > 0) {
        s.activationQueue.push_back({&c, c.lifeToken()});
        return;
    }
    const auto life = c.lifeToken();
    GameObject& go = c.gameObject();
    if (go.activeInHierarchy() && !c._awoken) {
        // Set before the call, so a Refresh triggered from within Awake does not run Awake again.
        c._awoken = true;
        c.Awake();
        if (!life->alive || c._destroying)
            return;
    }
    const bool want = go.activeInHierarchy() && c._enabled && c._awoken;
    if (want && !c._onEnabled) {
        c._onEnabled = true;
        c.OnEnable();
        if (!life->alive || c._destroying)
            return;
        // OnEnable may have disabled the component again, in which case it must stay off the
        // lists.
        if (c._onEnabled)
            Register(c);
    } else if (!want && c._onEnabled) {
        c._onEnabled = false;
        Unregister(c);
        c.OnDisable();
        if (!life->alive)
            return;
    }
    // Routines stop when the object is inactive, not when just the component is disabled.
    if (!go.activeInHierarchy())
        RoutineScheduler::StopAll(c);
}

void PlayerLoop::RunStarts() {
    LoopState& s = S();
    // Components enabled by a Start are appended to this list and started in the same pass.
    for (std::size_t i = 0; i < s.starts.size(); ++i) {
        Component* c = s.starts[i];
        if (c == nullptr)
            continue;
        // Leaves the list and counts as started before Start runs, so disabling and re-enabling
        // inside Start registers it for its per-frame callbacks instead of queueing a second
        // Start.
        s.starts[i] = nullptr;
        c->_startSlot = -1;
        c->_started = true;
        const auto life = c->lifeToken();
        c->Start();
        if (life->alive && c->_onEnabled && !c->_destroying)
            Register(*c);
    }
    s.starts.clear();
}

void PlayerLoop::RunFixedUpdates() {
    RunList(S().fixed, [](Component& c) { c.FixedUpdate(); });
}

void PlayerLoop::RunUpdates() {
    RunList(S().updates, [](Component& c) { c.Update(); });
}

void PlayerLoop::RunLateUpdates() {
    RunList(S().late, [](Component& c) { c.LateUpdate(); });
}

void PlayerLoop::QueueDestroy(Object& object) { S().destroyQueue.push_back({&object, object.lifeToken()}); }

void PlayerLoop::RunDeferredDestroys() {
    LoopState& s = S();
    // Destruction may queue more (OnDestroy that destroys something else): drain until empty.
    for (std::size_t i = 0; i < s.destroyQueue.size(); ++i) {
        // Copied, because a destroy callback may queue more and move the vector's storage.
        Pending p = s.destroyQueue[i];
        // Already gone, for example queued twice or freed along with its parent.
        if (!p.life->alive)
            continue;
        Object::DestroyImmediate(p.object);
    }
    s.destroyQueue.clear();
    Compact();
}

// The start list is left out, since RunStarts empties it after each pass.
void PlayerLoop::Compact() {
    LoopState& s = S();
    if (!s.holes)
        return;
    Tidy(s.updates, &Component::_updateSlot);
    Tidy(s.fixed, &Component::_fixedSlot);
    Tidy(s.late, &Component::_lateSlot);
    s.holes = false;
}

void PlayerLoop::DestroyComponentNow(Component& c) {
    if (c._destroying)
        return;
    if (dynamic_cast<Transform*>(&c) != nullptr) {
        DestroyObjectNow(c.gameObject()); // a transform goes only with its object
        return;
    }
    // Set first, so that a Refresh or another destroy from the callbacks below returns at once.
    c._destroying = true;
    if (c._onEnabled) {
        c._onEnabled = false;
        Unregister(c);
        c.OnDisable();
    }
    Unregister(c);
    // A component that never awoke gets no OnDestroy.
    if (c._awoken)
        c.OnDestroy();
    RoutineScheduler::StopAll(c);
    c.gameObject().RemoveComponent(c);
}

// Works in phases over the whole subtree: mark, disable, destroy, unhook, free. Every OnDisable
// loop thus ends before the first OnDestroy loop, while the objects still exist.
void PlayerLoop::DestroyObjectNow(GameObject& root) {
    if (root._destroying)
        return;
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->_destroying)
            continue;
        o->_destroying = true;
        subtree.push_back(o);
        // Pushed in reverse so that the first child is popped first: a root with children A (child
        // A1) and B is listed as root, A, A1, B.
        for (int i = o->ChildCount() - 1; i >= 0; --i)
            stack.push_back(o->ChildObject(i));
    }
    for (GameObject* o : subtree) {
        // Stays raised until the OnDestroy loop is done, so components removed by callbacks leave
        // empty slots and the indexes hold.
        ++o->_iterating;
        for (std::size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c == nullptr || !c->_onEnabled)
                continue;
            c->_onEnabled = false;
            Unregister(*c);
            c->OnDisable();
        }
    }
    for (GameObject* o : subtree) {
        for (std::size_t i = 0; i < o->_components.size(); ++i) {
            Component* c = o->_components[i].get();
            if (c == nullptr || c->_destroying)
                continue;
            c->_destroying = true;
            Unregister(*c);
            if (c->_awoken && c != o->_transform)
                c->OnDestroy();
            RoutineScheduler::StopAll(*c);
        }
        --o->_iterating;
    }
    // Unhook from the tree, then free children before parents.
    Transform& t = root.transform();
    if (Transform* parent = t.parent()) {
        auto& siblings = parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        t._parent = nullptr;
    } else {
        root.scene().RemoveRoot(root);
    }
    // Going backwards frees B, A1, A and then the root, so no parent goes before its children.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        std::unique_ptr<GameObject> doomed = o->scene().Release(*o);
    }
}

void PlayerLoop::BeginBuild() { ++S().buildDepth; }

void PlayerLoop::EndBuild() {
    LoopState& s = S();
    // An inner scope ends here; the outermost one runs the queue.
    if (--s.buildDepth > 0)
        return;
    // Refresh may queue nothing now; new components made by Awake refresh at once.
    for (std::size_t i = 0; i < s.activationQueue.size(); ++i) {
        // Copied, because an Awake that opens its own build scope can grow or clear the queue
        // during Refresh.
        Pending p = s.activationQueue[i];
        if (p.life->alive)
            Refresh(*static_cast<Component*>(p.object));
    }
    s.activationQueue.clear();
}

bool PlayerLoop::building() { return S().buildDepth > 0; }

std::size_t PlayerLoop::updateCount() {
    const auto& u = S().updates;
    // Skips slots emptied since the last Compact.
    return static_cast<std::size_t>(
        std::count_if(u.begin(), u.end(), [](Component* c) { return c != nullptr; }));
}

// Expects no component still registered, as the slots stored in components are not reset. The live
// counts stay, since they follow Attached and Detached.
void PlayerLoop::Reset() {
    LoopState& s = S();
    s.starts.clear();
    s.updates.clear();
    s.fixed.clear();
    s.late.clear();
    s.destroyQueue.clear();
    s.activationQueue.clear();
    s.holes = false;
    s.buildDepth = 0;
}

} // namespace engine
