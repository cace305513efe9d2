#pragma once

#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector3.h"

#include <vector>

namespace engine {
class Animator;
class Component;
class GameObject;
class SpriteRenderer;
} // namespace engine

class IRecyclable;

/// One pooled object tree: what it was like when it was built (every object's activity and local
/// pose, every component's enabled flag, sprite colours and animators), so that a tree taken out of
/// use can be put back into exactly that state instead of being destroyed and built again.
class RecycledTree {
public:
    /// Records the tree under root as it stands; call it right after the tree is built.
    void Record(engine::GameObject& root);
    engine::GameObject* root() const { return _root.get(); }
    /// Takes the tree out of use: deactivated, with its tweens stopped (its routines stop with it).
    /// An object that is not part of the tree but hangs under it (a rider on a platform) is let go
    /// to the scene's root first, so that it stays active.
    void Retire();
    /// Puts the recorded state back while the root stays inactive: the parts clear their own state
    /// (IRecyclable), and every component gets its Start again. The caller then activates the root.
    void Restore();

private:
    struct ObjectState {
        engine::Ref<engine::GameObject> object;
        bool active = true;
        engine::Vector3 position;
        float rotationZ = 0.0f;
        engine::Vector3 scale;
        int children = 0; // how many of the recorded objects hang directly under it
    };
    // Components are named with the index of their object in _objects: one whose object is gone
    // (destroyed by something else) is skipped.
    struct ComponentState {
        engine::Component* component = nullptr;
        int object = 0;
        bool enabled = true;
    };
    struct ColourState {
        engine::SpriteRenderer* sprite = nullptr;
        int object = 0;
        engine::Color colour;
    };
    template <class T> struct Part {
        T* part = nullptr;
        int object = 0;
    };

    bool Recorded(const engine::GameObject* object) const;
    bool Alive(int object) const {
        return static_cast<bool>(_objects[static_cast<std::size_t>(object)].object);
    }

    engine::Ref<engine::GameObject> _root;
    std::vector<ObjectState> _objects;
    std::vector<ComponentState> _components;
    std::vector<ColourState> _colours;
    std::vector<Part<engine::Animator>> _animators;
    std::vector<Part<IRecyclable>> _recyclables;
};
