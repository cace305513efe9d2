#pragma once

#include "engine/core/Component.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

/// Position, z rotation (degrees) and scale of a game object, relative to its parent, and the
/// parent-child tree. Every game object has exactly one. World values are computed on demand and
/// cached until the object or an ancestor changes.
class Transform final : public Component {
public:
    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    Vector3 position() const;
    void SetPosition(Vector3 p);

    /// Rotation about z in degrees, counter-clockwise.
    float localRotationZ() const { return _localRotation; }
    void SetLocalRotationZ(float degrees);
    float rotationZ() const;
    void SetRotationZ(float degrees);

    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 s);
    /// The world scale as the product of the scales up the tree (exact without rotation).
    Vector3 lossyScale() const;

    /// SetLocalPosition, SetLocalRotationZ and SetLocalScale in one: the same values, change
    /// counts and flags as the three calls, with one walk of the children instead of three.
    void SetLocalPose(Vector3 position, float degrees, Vector3 scale);

    /// Moves by a world-space offset.
    void Translate(Vector3 delta);
    /// Moves by an offset in the object's own axes (rotated, not scaled).
    void TranslateLocal(Vector3 delta);
    /// The object's x and y axes in world space (unit length).
    Vector3 right() const;
    Vector3 up() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    Transform* parent() const { return _parent; }
    Transform& root();
    /// With worldPositionStays the world pose is kept; otherwise the local values are.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    /// Counts every SetParent that changed a parent, anywhere (for caches of what lies above).
    static std::uint64_t parentChanges() { return s_parentChanges; }
    int childCount() const { return static_cast<int>(_children.size()); }
    /// Makes room for that many children, so that parenting them later allocates nothing (an
    /// object that objects from a pool are hung under).
    void ReserveChildren(int count) { _children.reserve(static_cast<std::size_t>(count > 0 ? count : 0)); }
    Transform* GetChild(int index) const;
    /// A direct child by name, or nullptr.
    Transform* Find(std::string_view name) const;
    bool IsChildOf(const Transform& ancestor) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    /// Set whenever this transform or an ancestor changes; whoever reads it may clear it.
    bool hasChanged = false;

    /// Counts every change of this transform or an ancestor (it wraps around). Unlike hasChanged
    /// nobody clears it, so several readers can each tell whether it moved since they last looked.
    std::uint32_t changeCount() const { return _changeCount; }

    /// For one observer of many transforms (the physics world), so that it need not look at every
    /// one of them each step: a transform given a tag (>= 0, the observer's own number for it) is
    /// listed once in taggedChanges() when it or an ancestor changes, until ClearTaggedChanges().
    /// A transform that loses its tag or is destroyed leaves the list.
    void SetChangeTag(int tag);
    int changeTag() const { return _changeTag; }
    static const std::vector<Transform*>& taggedChanges() { return s_taggedChanges; }
    static void ClearTaggedChanges();
    /// Makes room in the list, so that listing that many allocates nothing.
    static void ReserveTaggedChanges(std::size_t count) { s_taggedChanges.reserve(count); }

    ~Transform() override;

private:
    // Declared next to hasChanged, with the change tag's flags, so that a change (which visits
    // every transform below the changed one) touches one cache line of each.
    std::uint32_t _changeCount = 0;
    static inline std::uint64_t s_parentChanges = 0;
    bool _toList = false; // tagged and not yet in s_taggedChanges: the one test a change makes
    bool _listed = false; // in s_taggedChanges
    int _changeTag = -1;
    static inline std::vector<Transform*> s_taggedChanges;

    friend class GameObject;
    friend class PlayerLoop;

    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0; // x' = a x + c y + tx; y' = b x + d y + ty
        float z = 0, sz = 1, rot = 0, sx = 1, sy = 1;
    };
    const Affine& World() const;
    /// Marks this transform and its children changed, counting `times` changes.
    void MarkChanged(std::uint32_t times = 1);
    void ListChange();

    Vector3 _localPosition{};
    float _localRotation = 0.0f;
    Vector3 _localScale{1.0f, 1.0f, 1.0f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable Affine _world;
    mutable bool _worldDirty = true;
};

} // namespace engine
