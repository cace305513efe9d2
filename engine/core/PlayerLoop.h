#pragma once

#include "engine/core/Object.h"

#include <memory>
#include <vector>

namespace engine {

class Component;
class GameObject;

/// The per-frame lists of components and the deferred work of a frame: Start calls, deferred
/// destruction and activation held back while a scene or template is being built. Used by the
/// frame loop and by GameObject; game code does not call it.
class PlayerLoop {
public:
    static void RunStarts();
    static void RunFixedUpdates();
    static void RunUpdates();
    static void RunLateUpdates();
    /// Destroys what Destroy queued, then tidies the lists.
    static void RunDeferredDestroys();

    /// Brings a component's Awake/OnEnable/OnDisable and list places in line with its object's
    /// activity and its enabled flag.
    static void Refresh(Component& component);
    static void QueueDestroy(Object& object);
    static void DestroyComponentNow(Component& component);
    static void DestroyObjectNow(GameObject& object);
    /// A component joined an object (before its first Refresh): the per-frame lists keep room
    /// for every live component that could join them, so that enabling one that already exists
    /// (a pooled object taken back into use) never grows a list mid-run.
    static void Attached(const Component& component);
    /// An attached component is being freed.
    static void Detached(const Component& component);
    /// The room the lists keep (for tests): starts, updates, fixed updates, late updates.
    struct Room {
        std::size_t starts = 0;
        std::size_t updates = 0;
        std::size_t fixed = 0;
        std::size_t late = 0;
    };
    static Room room();

    static void BeginBuild();
    static void EndBuild();
    static bool building();

    /// Counts for tests and benchmarks.
    static std::size_t updateCount();
    static void Reset();

private:
    static void Register(Component& c);
    static void Unregister(Component& c);
    static void Compact();
};

/// While it exists, Awake and OnEnable of new components wait; they run, in creation order, when
/// the outermost scope ends. Scene builders and template recipes run inside one, so that the
/// references they set are in place before Awake.
class BuildScope {
public:
    BuildScope() { PlayerLoop::BeginBuild(); }
    ~BuildScope() { PlayerLoop::EndBuild(); }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

} // namespace engine
