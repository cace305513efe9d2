#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class Transform;
class Scene;

/// A scene object: a name, a tag, a layer, an active flag, a transform and components. Owned by
/// its scene; create it with GameObject::Create and end it with Object::Destroy.
class GameObject final : public Object {
public:
    /// Creates an active object in the scene being built, else the active scene. With a parent it
    /// joins the parent's scene as its last child. The pointer is valid for the current call; keep
    /// a Ref to hold on to it.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    ~GameObject() override;

    Transform& transform() const { return *_transform; }
    Scene& scene() const { return *_scene; }

    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    /// Physics layer, 0..31.
    int layer() const { return _layer; }
    void SetLayer(int layer);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    /// Adds a component. Awake (and OnEnable) run at once when the object is active, unless a
    /// scene or template is being built, in which case they run when the build ends.
    template <class T, class... Args> T* AddComponent(Args&&... args);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    /// This object first, then its descendants depth-first; inactive ones only if asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// This object first, then its ancestors.
    template <class T> T* GetComponentInParent() const;

    /// Calls the named operation on every component that exposes it; false when none does.
    bool SendMessage(std::string_view operation);

    /// The first active object with that name in any loaded scene, or nullptr.
    static GameObject* Find(std::string_view name);
    /// The first active object with that tag, or nullptr.
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
    /// The first component of that type on an active object (and enabled, for behaviours).
    template <class T> static T* FindObjectOfType(bool includeInactive = false);
    template <class T> static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

    /// Keeps a root object (and its children) alive across scene loads.
    static void DontDestroyOnLoad(GameObject* object);

    /// Called whenever any object's layer changes (the physics re-filters its shapes).
    using LayerChangedHook = void (*)(GameObject&);
    static void SetLayerChangedHook(LayerChangedHook hook);

    /// The components in the order they were added; the first is the transform.
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    /// Counts every component added to or removed from any object (for caches of what objects
    /// hold).
    static std::uint64_t componentChanges() { return s_componentChanges; }

protected:
    void RequestDestroy() override;
    void DestroyNow() override;

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class PlayerLoop;
    friend class SceneManager;

    explicit GameObject(std::string name, Scene& scene);
    Component* AttachComponent(std::unique_ptr<Component> component, unsigned callbacks);
    void RefreshHierarchyActive();
    /// Moves the object and its descendants into another scene's ownership.
    static void MoveToScene(GameObject& object, Scene& target);
    int ChildCount() const;
    GameObject* ChildObject(int index) const;
    GameObject* ParentObject() const;
    void RemoveComponent(Component& component);
    void RemoveEmptySlots();
    void ForEachComponentAll(std::vector<Component*>& out, bool includeInactive) const;
    static void CollectAll(std::vector<Component*>& out, bool includeInactive);

    Scene* _scene = nullptr;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    static inline std::uint64_t s_componentChanges = 0;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyRequested = false;
    bool _destroying = false;
    int _iterating = 0; // > 0 while the component list is walked; removals leave empty slots
};

} // namespace engine

namespace engine {

namespace detail {
template <class T, class M> constexpr bool Overrides(M) { return !std::is_same_v<M, void (Component::*)()>; }
template <class T> constexpr bool OverridesPhysics() {
    using C = const Collision2D&;
    using O = Collider2D&;
    return !std::is_same_v<decltype(&T::OnCollisionEnter2D), void (Component::*)(C)> ||
           !std::is_same_v<decltype(&T::OnCollisionStay2D), void (Component::*)(C)> ||
           !std::is_same_v<decltype(&T::OnCollisionExit2D), void (Component::*)(C)> ||
           !std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Component::*)(O)> ||
           !std::is_same_v<decltype(&T::OnTriggerStay2D), void (Component::*)(O)> ||
           !std::is_same_v<decltype(&T::OnTriggerExit2D), void (Component::*)(O)>;
}
template <class T> constexpr bool OverridesStays() {
    return !std::is_same_v<decltype(&T::OnCollisionStay2D), void (Component::*)(const Collision2D&)> ||
           !std::is_same_v<decltype(&T::OnTriggerStay2D), void (Component::*)(Collider2D&)>;
}
} // namespace detail

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
    unsigned callbacks = 0;
    if constexpr (detail::Overrides<T>(&T::Update))
        callbacks |= Component::kUpdate;
    if constexpr (detail::Overrides<T>(&T::FixedUpdate))
        callbacks |= Component::kFixedUpdate;
    if constexpr (detail::Overrides<T>(&T::LateUpdate))
        callbacks |= Component::kLateUpdate;
    if constexpr (detail::OverridesPhysics<T>())
        callbacks |= Component::kPhysics;
    if constexpr (detail::OverridesStays<T>())
        callbacks |= Component::kStays;
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component), callbacks);
    return raw;
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->_destroying)
            return t; // empty slots cast to nullptr
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
        if (auto* t = dynamic_cast<T*>(c.get()); t != nullptr && !c->_destroying)
            out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy)
        return nullptr;
    if (T* t = GetComponent<T>())
        return t;
    for (int i = 0, n = ChildCount(); i < n; ++i)
        if (T* t = ChildObject(i)->GetComponentInChildren<T>(includeInactive))
            return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<Component*> all;
    ForEachComponentAll(all, includeInactive);
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c))
            out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o != nullptr; o = o->ParentObject())
        if (T* found = o->GetComponent<T>())
            return found;
    return nullptr;
}

template <class T> T* GameObject::FindObjectOfType(bool includeInactive) {
    std::vector<Component*> all;
    CollectAll(all, includeInactive);
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c))
            return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::FindObjectsOfType(bool includeInactive) {
    std::vector<Component*> all;
    CollectAll(all, includeInactive);
    std::vector<T*> out;
    for (Component* c : all)
        if (auto* t = dynamic_cast<T*>(c))
            out.push_back(t);
    return out;
}

template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return _gameObject->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return _gameObject->GetComponentInParent<T>();
}

} // namespace engine

#include "engine/core/Transform.h"
