/*
 * Snapshots an object tree into flat lists and later writes those lists back, so one built tree
 * can serve many times. Record must run first, since Retire and Restore do nothing without a live
 * root. A cycle is then Retire, Restore and activation by the caller. The component, sprite,
 * animator and recyclable lists hold plain pointers, so each entry carries its object's index and
 * is used only while that object still exists.
 */
#include "game/world/RecycledTree.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/world/IRecyclable.h"

void RecycledTree::Record(engine::GameObject& root) {
    _root = &root;
    _objects.clear();
    _components.clear();
    _colours.clear();
    _animators.clear();
    _recyclables.clear();
    // Depth first, parents before children: Restore sets a parent's state before its children's.
    std::vector<engine::GameObject*> stack{&root};
    while (!stack.empty()) {
        engine::GameObject* o = stack.back();
        stack.pop_back();
        const engine::Transform& t = o->transform();
        // The index is taken before the push, so it names the entry added next, and the components
        // below refer to it.
        const int index = static_cast<int>(_objects.size());
        _objects.push_back(
            {o, o->activeSelf(), t.localPosition(), t.localRotationZ(), t.localScale(), t.childCount()});
        for (const auto& owned : o->components()) {
            engine::Component* c = owned.get();
            _components.push_back({c, index, c->enabled()});
            if (auto* sprite = dynamic_cast<engine::SpriteRenderer*>(c))
                _colours.push_back({sprite, index, sprite->color()});
            if (auto* animator = dynamic_cast<engine::Animator*>(c))
                _animators.push_back({animator, index});
            // IRecyclable is a base beside Component, not derived from it, so finding it takes a
            // dynamic cast across the object.
            if (auto* part = dynamic_cast<IRecyclable*>(c))
                _recyclables.push_back({part, index});
        }
        // Pushed last to first, so the stack yields the first child next and siblings are recorded
        // in their own order.
        for (int i = o->transform().childCount() - 1; i >= 0; --i)
            stack.push_back(&o->transform().GetChild(i)->gameObject());
    }
}

bool RecycledTree::Recorded(const engine::GameObject* object) const {
    for (const ObjectState& s : _objects)
        if (s.object.get() == object)
            return true;
    return false;
}

void RecycledTree::Retire() {
    if (!_root)
        return;
    for (const ObjectState& s : _objects) {
        if (!s.object || s.object->transform().childCount() == s.children)
            continue;
        engine::Transform& t = s.object->transform();
        // Counts down because letting a child go shortens the list and would shift the indices
        // still to be visited.
        for (int i = t.childCount() - 1; i >= 0; --i)
            if (engine::Transform* child = t.GetChild(i); !Recorded(&child->gameObject()))
                child->SetParent(nullptr);
    }
    _root->SetActive(false);
    for (const ObjectState& s : _objects)
        if (s.object)
            engine::Tween::Stop(*s.object);
}

void RecycledTree::Restore() {
    if (!_root)
        return;
    // Animators first: entering their default state samples its clip, and the recorded poses and
    // colours (taken after that happened at build time) then have the last word.
    for (const Part<engine::Animator>& a : _animators)
        if (Alive(a.object))
            a.part->ResetState();
    for (const ObjectState& s : _objects) {
        if (!s.object)
            continue;
        // The root is skipped: applying its recorded flag here could activate the tree before its
        // poses, colours and parts are restored.
        if (s.object.get() != _root.get())
            s.object->SetActive(s.active);
        engine::Transform& t = s.object->transform();
        t.SetLocalPosition(s.position);
        t.SetLocalRotationZ(s.rotationZ);
        t.SetLocalScale(s.scale);
    }
    for (const ComponentState& s : _components)
        if (Alive(s.object))
            s.component->SetEnabled(s.enabled);
    for (const ColourState& s : _colours)
        if (Alive(s.object))
            s.sprite->SetColor(s.colour);
    for (const Part<IRecyclable>& p : _recyclables)
        if (Alive(p.object))
            p.part->Recycle();
    // A separate last pass, so every part has cleared its own state before any component is due to
    // Start again.
    for (const ComponentState& s : _components)
        if (Alive(s.object))
            s.component->ResetStart();
}
