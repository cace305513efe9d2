/*
 * Keeps the transform tree and computes world values lazily. The pose setters write local values
 * and end in MarkChanged, which dirties the whole subtree; readers go through World, which
 * rebuilds just the dirty part of the chain above. World-space setters first convert to the
 * parent's space. SetParent and SetSiblingIndex keep the parent's child list, or the scene's root
 * list, in step with the tree. A static list shared by all transforms collects the tagged ones
 * that changed.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

/// Tells the object's components of a change in the tree (by index: a callback may add one).
void Notify(GameObject& object, void (Component::*callback)()) {
    const auto& components = object.components();
    for (std::size_t i = 0; i < components.size(); ++i)
        if (Component* c = components[i].get())
            (c->*callback)();
}

} // namespace

// A negative tag takes the object out of s_taggedChanges, so no dangling pointer stays there.
Transform::~Transform() { SetChangeTag(-1); }

void Transform::SetChangeTag(int tag) {
    _changeTag = tag;
    // Tagging alone lists nothing; it arms the flag for the next change. A transform already
    // listed keeps its single entry when it gets another tag.
    _toList = tag >= 0 && !_listed;
    if (tag < 0 && _listed) {
        std::erase(s_taggedChanges, this);
        _listed = false;
    }
}

void Transform::ClearTaggedChanges() {
    for (Transform* t : s_taggedChanges) {
        t->_listed = false;
        // Armed again, so the next change lists it anew.
        t->_toList = t->_changeTag >= 0;
    }
    s_taggedChanges.clear();
}

// MarkChanged calls this only while _toList is set, and clearing the flag here keeps the entry
// unique.
[[gnu::noinline]] void Transform::ListChange() {
    _toList = false;
    _listed = true;
    s_taggedChanges.push_back(this);
}

// The walk does not stop at a child that is already dirty: its count, hasChanged and list entry
// must still record this change.
void Transform::MarkChanged(std::uint32_t times) {
    _worldDirty = true;
    hasChanged = true;
    _changeCount += times;
    if (_toList) [[unlikely]]
        ListChange();
    for (Transform* child : _children)
        child->MarkChanged(times);
}

const Transform::Affine& Transform::World() const {
    // A clean transform has clean ancestors, because computing it cleans the parent first and
    // MarkChanged dirties downwards. One flag is therefore enough.
    if (!_worldDirty)
        return _world;
    const float r = _localRotation * Mathf::Deg2Rad;
    const float cs = std::cos(r), sn = std::sin(r);
    Affine local;
    // (a, b) is the scaled x axis and (c, d) the scaled y axis. At 90 degrees and scale (2, 1)
    // they are (0, 2) and (-1, 0), so the local point (1, 0) lands at (0, 2) from the origin.
    local.a = cs * _localScale.x;
    local.b = sn * _localScale.x;
    local.c = -sn * _localScale.y;
    local.d = cs * _localScale.y;
    local.tx = _localPosition.x;
    local.ty = _localPosition.y;
    local.z = _localPosition.z;
    local.sz = _localScale.z;
    local.rot = _localRotation;
    local.sx = _localScale.x;
    local.sy = _localScale.y;
    if (_parent == nullptr) {
        _world = local;
    } else {
        // Recurses up to the first clean ancestor. With the parent at (5, 0), turned 90 degrees
        // and unscaled, a child at local (1, 0) gets the world position (5, 1).
        const Affine& p = _parent->World();
        Affine w;
        w.a = p.a * local.a + p.c * local.b;
        w.b = p.b * local.a + p.d * local.b;
        w.c = p.a * local.c + p.c * local.d;
        w.d = p.b * local.c + p.d * local.d;
        w.tx = p.a * local.tx + p.c * local.ty + p.tx;
        w.ty = p.b * local.tx + p.d * local.ty + p.ty;
        w.z = p.z + p.sz * local.z;
        w.sz = p.sz * local.sz;
        // Angle and scale are carried beside the matrix, since a rotated child under an uneven
        // scale gives a skewed matrix they could not be read back from. The angle is not wrapped:
        // 350 plus 20 is 370.
        w.rot = p.rot + local.rot;
        w.sx = p.sx * local.sx;
        w.sy = p.sy * local.sy;
        _world = w;
    }
    _worldDirty = false;
    return _world;
}

void Transform::SetLocalPose(Vector3 position, float degrees, Vector3 scale) {
    _localPosition = position;
    _localRotation = degrees;
    _localScale = scale;
    MarkChanged(3);
}

void Transform::SetLocalPosition(Vector3 p) {
    _localPosition = p;
    MarkChanged();
}

Vector3 Transform::position() const {
    const Affine& w = World();
    return {w.tx, w.ty, w.z};
}

void Transform::SetPosition(Vector3 p) {
    if (_parent == nullptr) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(_parent->InverseTransformPoint(p));
}

void Transform::SetLocalRotationZ(float degrees) {
    _localRotation = degrees;
    MarkChanged();
}

float Transform::rotationZ() const { return World().rot; }

void Transform::SetRotationZ(float degrees) {
    // Undoes the sum made in World: for 100 degrees under a parent at 30 the local angle is 70.
    SetLocalRotationZ(_parent == nullptr ? degrees : degrees - _parent->rotationZ());
}

void Transform::SetLocalScale(Vector3 s) {
    _localScale = s;
    MarkChanged();
}

Vector3 Transform::lossyScale() const {
    const Affine& w = World();
    return {w.sx, w.sy, w.sz};
}

void Transform::Translate(Vector3 delta) { SetPosition(position() + delta); }

void Transform::TranslateLocal(Vector3 delta) {
    const Vector3 r = right(), u = up();
    // The axes have unit length, so scale does not stretch the move. At 90 degrees (1, 0, 0) moves
    // the object by (0, 1, 0) in the world.
    Translate(Vector3{r.x * delta.x + u.x * delta.y, r.y * delta.x + u.y * delta.y, delta.z});
}

Vector3 Transform::right() const {
    const float r = rotationZ() * Mathf::Deg2Rad;
    return {std::cos(r), std::sin(r), 0.0f};
}

Vector3 Transform::up() const {
    const float r = rotationZ() * Mathf::Deg2Rad;
    return {-std::sin(r), std::cos(r), 0.0f};
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    const Affine& w = World();
    return {w.a * p.x + w.c * p.y + w.tx, w.b * p.x + w.d * p.y + w.ty, w.z + w.sz * p.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    const Affine& w = World();
    // Inverts the 2x2 part. With axes (0, 2) and (-1, 0) det is 2, and the offset (0, 2) maps back
    // to (1, 0). The z axis is separate: a zero z scale flattens only z.
    const float det = w.a * w.d - w.b * w.c;
    if (std::fabs(det) < 1e-12f)
        return {0.0f, 0.0f, 0.0f}; // a zero scale collapses the space; nothing maps back
    const float x = p.x - w.tx, y = p.y - w.ty;
    const float z = std::fabs(w.sz) < 1e-12f ? 0.0f : (p.z - w.z) / w.sz;
    return {(w.d * x - w.c * y) / det, (-w.b * x + w.a * y) / det, z};
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->_parent != nullptr)
        t = t->_parent;
    return *t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent)
        return;
    for (Transform* p = parent; p != nullptr; p = p->_parent) {
        if (p == this)
            return; // would make a cycle
    }
    // Read before the links change, because these values are computed through the old parent.
    const Vector3 worldPos = position();
    const float worldRot = rotationZ();
    const Vector3 worldScale = lossyScale();

    GameObject& self = gameObject();
    Transform* oldParent = _parent;
    ++s_parentChanges;
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        self.scene().RemoveRoot(self);
    }
    _parent = parent;
    if (parent != nullptr) {
        parent->_children.push_back(this);
        // A child lives in its parent's scene, so parenting across scenes moves the object.
        // Detaching makes it a root of the scene it is in.
        Scene& target = parent->gameObject().scene();
        if (&target != &self.scene())
            GameObject::MoveToScene(self, target);
    } else {
        self.scene().AddRoot(self);
    }

    if (worldPositionStays) {
        // The fields are written directly, leaving one MarkChanged below to cover all three.
        _localPosition = parent == nullptr ? worldPos : parent->InverseTransformPoint(worldPos);
        _localRotation = parent == nullptr ? worldRot : worldRot - parent->rotationZ();
        if (parent == nullptr) {
            _localScale = worldScale;
        } else {
            const Vector3 ps = parent->lossyScale();
            // World scale 6 under a parent scale of 2 gives 3. Where the parent's scale is about
            // zero the world scale is taken as it is, avoiding a division by zero.
            auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
            _localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        }
    }
    // Needed in both cases: with unchanged local values the new parent still changes the world
    // pose.
    MarkChanged();
    self.RefreshHierarchyActive();
    // Callbacks run last, so they see the finished tree: old parent first, then the new one, then
    // the object itself.
    if (oldParent != nullptr)
        Notify(oldParent->gameObject(), &Component::OnTransformChildrenChanged);
    if (parent != nullptr)
        Notify(parent->gameObject(), &Component::OnTransformChildrenChanged);
    Notify(self, &Component::OnTransformParentChanged);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    return _children[static_cast<std::size_t>(index)];
}

Transform* Transform::Find(std::string_view name) const {
    for (Transform* child : _children)
        if (child->gameObject().name() == name)
            return child;
    return nullptr;
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent)
        if (t == &ancestor)
            return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (_parent != nullptr) {
        list = &_parent->_children;
        auto it = std::find(list->begin(), list->end(), this);
        return it == list->end() ? 0 : static_cast<int>(it - list->begin());
    }
    const auto& roots = gameObject().scene().GetRootGameObjects();
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (_parent != nullptr) {
        auto& list = _parent->_children;
        // Taken out first, so the index counts the other siblings. In A, B, C, moving A to 1 gives
        // B, A, C, and any index from 2 up puts it last. The pose does not depend on the order, so
        // nothing is marked changed.
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        index = std::clamp(index, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + index, this);
        Notify(_parent->gameObject(), &Component::OnTransformChildrenChanged);
    } else {
        Scene& scene = gameObject().scene();
        scene.RemoveRoot(gameObject());
        scene.AddRoot(gameObject(), index);
    }
}

void Transform::SetAsLastSibling() {
    // Under a parent the sum is never below the sibling count, and SetSiblingIndex clamps it to
    // the end.
    SetSiblingIndex(_parent != nullptr ? childCount() + _parent->childCount()
                                       : gameObject().scene().rootCount());
}

} // namespace engine
