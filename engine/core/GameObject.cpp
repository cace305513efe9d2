/*
 * Builds objects, keeps their active state in step with the hierarchy, and searches and moves them
 * between scenes. A scene owns its objects, an object owns its components, and parent links are
 * raw pointers between transforms. Activity changes and attachments end in PlayerLoop::Refresh,
 * which may run game callbacks that change the very lists being walked. The _iterating count
 * therefore keeps emptied component slots in place until the outermost walk of that object ends.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <memory>

namespace engine {
namespace {
GameObject::LayerChangedHook g_layerChanged = nullptr;

// Appends parents before their children, with siblings in order.
void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    Transform& t = root.transform();
    for (int i = 0; i < t.childCount(); ++i)
        CollectSubtree(t.GetChild(i)->gameObject(), out);
}
} // namespace

// The transform is wired by hand instead of through AttachComponent: it is marked awoken at once,
// and no Refresh runs while the object is still being built. It takes the first component slot.
GameObject::GameObject(std::string name, Scene& scene) : _scene(&scene) {
    Object::SetName(std::move(name));
    auto transform = std::make_unique<Transform>();
    _transform = transform.get();
    _transform->_gameObject = this;
    _transform->_awoken = true;
    _transform->_attached = true; // it waits for its Start in the frame's list like the others
    PlayerLoop::Attached(*_transform);
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() = default;

// A child joins its parent's scene, a root the active one. The scene takes ownership before the
// object is linked, and only parentless objects enter the scene's root list. The parent link is
// written directly, without Transform::SetParent.
GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene& scene = parent != nullptr ? parent->gameObject().scene() : SceneManager::GetActiveScene();
    auto object = std::unique_ptr<GameObject>(new GameObject(std::move(name), scene));
    GameObject& go = scene.Adopt(std::move(object));
    if (parent != nullptr) {
        go._transform->_parent = parent;
        parent->_children.push_back(go._transform);
    } else {
        scene.AddRoot(go);
    }
    go._activeInHierarchy = parent == nullptr || parent->gameObject().activeInHierarchy();
    return &go;
}

void GameObject::SetLayer(int layer) {
    // Clamping comes before the comparison: on layer 31, a request for 40 becomes 31 and returns
    // without calling the hook.
    layer = std::clamp(layer, 0, 31);
    if (layer == _layer)
        return;
    _layer = layer;
    if (g_layerChanged != nullptr)
        g_layerChanged(*this);
}

void GameObject::SetLayerChangedHook(LayerChangedHook hook) { g_layerChanged = hook; }

// Under an inactive parent only _activeSelf changes; the effective state follows when the parent
// is activated.
void GameObject::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    RefreshHierarchyActive();
}

namespace {

// The lists of RefreshHierarchyActive, kept between calls so that switching objects on and off
// allocates nothing once they have grown; one pair per nesting level, because an OnEnable may
// switch other objects.
struct ActiveScratch {
    std::vector<GameObject*> changed;
    std::vector<GameObject*> stack;
};
// Held by pointer because a nested call may grow this vector: the structs stay where they are, so
// the outer call's references to its own lists remain valid.
std::vector<std::unique_ptr<ActiveScratch>> g_activeScratch;
std::size_t g_activeDepth = 0;

} // namespace

void GameObject::RefreshHierarchyActive() {
    const GameObject* parent = ParentObject();
    if ((_activeSelf && (parent == nullptr || parent->_activeInHierarchy)) == _activeInHierarchy)
        return; // nothing below changes either
    if (g_activeScratch.size() <= g_activeDepth)
        g_activeScratch.push_back(std::make_unique<ActiveScratch>());
    ActiveScratch& scratch = *g_activeScratch[g_activeDepth];
    // Gives the nesting level back on every way out of the function, an exception from a callback
    // included.
    struct Nesting {
        Nesting() { ++g_activeDepth; }
        ~Nesting() { --g_activeDepth; }
    } nesting;
    std::vector<GameObject*>& changed = scratch.changed;
    std::vector<GameObject*>& stack = scratch.stack;
    changed.clear();
    stack.clear();
    // First settle the flags of the whole subtree, then run the callbacks, so that an OnEnable
    // sees its children already active.
    stack.push_back(this);
    // An object whose effective state stays the same ends the descent, since nothing below it can
    // change. Say A has children B, active, and C, switched off by itself: deactivating A records
    // A and B, but skips C and its subtree.
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        const GameObject* p = o->ParentObject();
        const bool now = o->_activeSelf && (p == nullptr || p->_activeInHierarchy);
        if (now == o->_activeInHierarchy)
            continue;
        o->_activeInHierarchy = now;
        changed.push_back(o);
        // Pushed last to first so that the first child is popped first; parents and earlier
        // siblings then get their callbacks first.
        for (int i = o->ChildCount() - 1; i >= 0; --i)
            stack.push_back(o->ChildObject(i));
    }
    for (GameObject* o : changed) {
        if (o->_destroying)
            continue;
        // A callback may add or remove components here. Removal leaves an empty slot while the
        // count is above zero, so indices do not shift, and indexing instead of iterators survives
        // a reallocation. Components added meanwhile are reached too, as the size is read again
        // each time.
        ++o->_iterating;
        for (std::size_t i = 0; i < o->_components.size(); ++i)
            if (Component* c = o->_components[i].get())
                PlayerLoop::Refresh(*c);
        --o->_iterating;
        o->RemoveEmptySlots();
    }
}

// The owner, callback mask and list entry must be in place before Refresh, because callbacks run
// from there may look the component up on its object.
Component* GameObject::AttachComponent(std::unique_ptr<Component> component, unsigned callbacks) {
    Component* c = component.get();
    c->_gameObject = this;
    c->_callbacks = callbacks;
    c->_attached = true;
    PlayerLoop::Attached(*c);
    _components.push_back(std::move(component));
    ++s_componentChanges;
    PlayerLoop::Refresh(*c);
    return c;
}

void GameObject::RemoveComponent(Component& component) {
    for (auto& slot : _components) {
        if (slot.get() == &component) {
            // Taking ownership out first lets the list be tidied before the destructor runs, so
            // the destructor never meets a half-erased list. During a walk the slot just stays
            // null.
            std::unique_ptr<Component> doomed = std::move(slot);
            ++s_componentChanges;
            RemoveEmptySlots();
            return; // freed here
        }
    }
}

void GameObject::RemoveEmptySlots() {
    if (_iterating == 0)
        std::erase_if(_components, [](const std::unique_ptr<Component>& c) { return !c; });
}

int GameObject::ChildCount() const { return _transform->childCount(); }

GameObject* GameObject::ChildObject(int index) const { return &_transform->GetChild(index)->gameObject(); }

GameObject* GameObject::ParentObject() const {
    Transform* p = _transform->parent();
    return p != nullptr ? &p->gameObject() : nullptr;
}

// Without includeInactive an inactive object cuts off its whole subtree. Disabled components are
// still collected; CollectAll filters those out itself.
void GameObject::ForEachComponentAll(std::vector<Component*>& out, bool includeInactive) const {
    if (!includeInactive && !_activeInHierarchy)
        return;
    for (const auto& c : _components)
        if (c && !c->_destroying)
            out.push_back(c.get());
    for (int i = 0, n = ChildCount(); i < n; ++i)
        ChildObject(i)->ForEachComponentAll(out, includeInactive);
}

void GameObject::CollectAll(std::vector<Component*>& out, bool includeInactive) {
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()}) {
        for (GameObject* root : scene->GetRootGameObjects()) {
            if (root->_destroying)
                continue;
            // Marks where this root's results begin, so the filter below leaves earlier entries
            // alone. With 5 entries present and 3 added, one of them disabled, only the last 3 are
            // tested and 7 remain.
            std::size_t before = out.size();
            root->ForEachComponentAll(out, includeInactive);
            if (!includeInactive) {
                // Behaviours that are switched off do not count as found.
                out.erase(std::remove_if(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(),
                                         [](Component* c) { return !c->enabled(); }),
                          out.end());
            }
        }
    }
}

// Reports whether at least one component had the operation. The call stands left of the || so that
// an earlier success cannot short-circuit it and every live component still gets the message.
bool GameObject::SendMessage(std::string_view operation) {
    bool any = false;
    ++_iterating;
    for (std::size_t i = 0; i < _components.size(); ++i)
        if (Component* c = _components[i].get(); c != nullptr && !c->_destroying)
            any = c->CallOperation(operation) || any;
    --_iterating;
    RemoveEmptySlots();
    return any;
}

// The active scene is searched before the persistent one, so it wins when both hold the name.
// Inactive objects and those being destroyed are not found.
GameObject* GameObject::Find(std::string_view name) {
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()}) {
        for (const auto& o : scene->_objects)
            if (o->_activeInHierarchy && !o->_destroying && o->name() == name)
                return o.get();
    }
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()}) {
        for (const auto& o : scene->_objects)
            if (o->_activeInHierarchy && !o->_destroying && o->_tag == tag)
                return o.get();
    }
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (Scene* scene : {&SceneManager::GetActiveScene(), &SceneManager::persistentScene()}) {
        for (const auto& o : scene->_objects)
            if (o->_activeInHierarchy && !o->_destroying && o->_tag == tag)
                out.push_back(o.get());
    }
    return out;
}

void GameObject::DontDestroyOnLoad(GameObject* object) {
    if (object == nullptr)
        return;
    if (object->_transform->parent() != nullptr) {
        Log::Warning("DontDestroyOnLoad only works for root objects: '" + object->name() + "' has a parent");
        return;
    }
    Scene& persistent = SceneManager::persistentScene();
    if (&object->scene() == &persistent)
        return;
    // The root entry must go first: after MoveToScene, scene() already returns the persistent
    // scene and the old one could no longer be reached this way.
    object->scene().RemoveRoot(*object);
    MoveToScene(*object, persistent);
    persistent.AddRoot(*object);
}

// Moves ownership of the whole subtree, since each object is held by its scene separately. Parent
// links stay untouched, and the root lists are left to the caller. _scene is updated last because
// Release has to be called on the old owner.
void GameObject::MoveToScene(GameObject& object, Scene& target) {
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) {
        if (o->_scene == &target)
            continue;
        target.Adopt(o->_scene->Release(*o));
        o->_scene = &target;
    }
}

void GameObject::RequestDestroy() { PlayerLoop::QueueDestroy(*this); }

void GameObject::DestroyNow() { PlayerLoop::DestroyObjectNow(*this); }

} // namespace engine
