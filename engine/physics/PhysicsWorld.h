#pragma once

// Internal to engine/physics: includes Box2D. Game code uses Rigidbody2D, the colliders and
// Physics2D instead.

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/physics/ContactDispatcher.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics2DModule.h"

#include <array>
#include <box2d/box2d.h>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

class Collider2D;
class GameObject;
class Rigidbody2D;
class Transform;

struct PhysicsWorldSettings {
    Vector2 gravity{0.0f, -9.81f};
    int velocityIterations = 8;
    int positionIterations = 3;
    /// Give bodies moved by code tree entries with room ahead of their motion (Teleport's
    /// `ahead`). Off by default: it changes the broad-phase tree, and with it the order of one
    /// step's contact callbacks and of query answers.
    bool roomAhead = false;
};

/// The Box2D world behind the physics components: one b2Body per Rigidbody2D, one fixture per
/// collider (on its body, or on an implicit static body of its own), the transform sync before and
/// after each step, the layer matrix and the queries. One exists while a Physics2DModule runs.
class PhysicsWorld {
public:
    explicit PhysicsWorld(const PhysicsWorldSettings& settings);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The running world, or nullptr.
    static PhysicsWorld* Current();
    static void SetCurrent(PhysicsWorld* world);

    /// One fixed step: transforms to bodies, the world step, bodies to transforms, callbacks.
    void Step(float seconds);
    /// Lets go of every component (they keep their settings) before the world goes away.
    void DetachAll();

    // Bodies (Rigidbody2D).
    void AddBody(Rigidbody2D& rb);
    void RemoveBody(Rigidbody2D& rb);
    b2Body* BodyOf(const Rigidbody2D& rb) const;
    /// Type, gravity scale, rotation lock, simulated flag and mass from the component.
    void ApplyBodySettings(Rigidbody2D& rb);

    // Colliders.
    void AddCollider(Collider2D& collider);
    void RemoveCollider(Collider2D& collider);
    /// The shape changes at the next step; a trigger change makes a new fixture.
    void MarkShapeDirty(Collider2D& collider, bool newFixture);
    Rigidbody2D* AttachedBody(const Collider2D& collider) const;
    b2Fixture* FixtureOf(const Collider2D& collider) const;
    void ColliderDestroyed(const Collider2D& collider) { _dispatcher.Flush(collider); }
    void BodyDestroyed(const Rigidbody2D& rb) { _dispatcher.ForgetBody(rb); }

    // Settings and queries.
    Vector2 gravity() const;
    void SetGravity(Vector2 gravity);
    bool LayersCollide(int a, int b) const { return (_collides[a & 31] >> (b & 31)) & 1u; }
    void SetLayersCollide(int a, int b, bool collide);
    std::uint32_t LayerMask(int layer) const { return _collides[layer & 31]; }
    void LayerChanged(GameObject& object);
    std::optional<RaycastHit2D> Raycast(Vector2 origin, Vector2 direction, float distance,
                                        std::uint32_t layerMask) const;
    bool queriesHitTriggers = true;
    bool queriesStartInColliders = true;
    /// Rays longer than this are cut to it (an "infinite" ray still needs an end point for Box2D).
    static constexpr float kMaxRayDistance = 100000.0f;
    /// The Box2D world, for queries that walk it themselves (PhysicsArea2D).
    const b2World& box2dWorld() const { return _world; }
    /// A number that changes whenever what the world's queries answer may change: a step, a
    /// fixture made or destroyed, a body moved, enabled or retyped outside a step, an object's
    /// layer changed. Unique across worlds (a new world never repeats an old world's number), so
    /// an answer kept with this number holds while it is the same.
    std::uint64_t queryVersion() const { return _queryVersion; }

    /// b2Body::SetTransform to the same pose, sweep and fixture boxes, bit for bit, with less work.
    /// Not while the world steps. With `ahead` false the broad-phase tree also stays exactly as
    /// SetTransform leaves it. With `ahead` true (a body moved by code step after step) a tree entry
    /// the shape leaves is made again with room ahead of the move from the body's last position,
    /// as Box2D's own step gives a moving body (b2DynamicTree::MoveProxy's displacement): the move
    /// on each axis, kept within kMaxRoomAhead, which the tree makes 4 times as wide. A body moving
    /// 0.12 units a step then keeps its entries for three steps of four.
    static void Teleport(b2Body& body, b2Vec2 position, float angle, bool ahead = false);
    /// The largest displacement per axis Teleport hands the tree: 0.9 tree margins. Box2D's own
    /// step shrinks an entry reaching more than 4 margins beyond its shape (plus the solver's
    /// motion), so a wider room would be undone in the same step; the tenth spared absorbs the
    /// rounding between the body's pose and its sweep.
    static constexpr float kMaxRoomAhead = 0.9f * b2_aabbExtension;

    /// Whether bodies moved by code (transforms, tweens, moving parents) get room ahead in the
    /// tree from now on (PhysicsWorldSettings::roomAhead).
    void SetRoomAhead(bool on) { _roomAhead = on; }
    bool roomAhead() const { return _roomAhead; }

    void SetProfiling(bool on);
    const Physics2DProfile& profile() const { return _profile; }

    std::size_t touchingCount() const { return _dispatcher.touchingCount(); }

private:
    /// Reads the layer matrix for Box2D.
    class LayerFilter final : public b2ContactFilter {
    public:
        explicit LayerFilter(const PhysicsWorld& world) : _world(world) {}
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

    private:
        const PhysicsWorld& _world;
    };

    /// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
    struct Affine {
        float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    };

    /// The shape in its body's frame, as last given to Box2D.
    struct ShapeParams {
        float cx = 0, cy = 0, hx = 0, hy = 0, angle = 0, radius = 0;
        bool operator==(const ShapeParams&) const = default;
    };

    struct BodySlot {
        Rigidbody2D* rigidbody = nullptr; // nullptr: a free slot
        b2Body* body = nullptr;
        const Transform* transform = nullptr;
        std::uint32_t seenChange = 0;
        b2Vec2 syncedPosition{0.0f, 0.0f};
        float syncedAngle = 0.0f;
    };

    /// What the per-step check of a collider reads. The collider's transform carries the slot's
    /// number as its change tag (Transform::SetChangeTag), so that only the colliders whose
    /// transforms changed, and those with something pending, are looked at in a step.
    struct Watch {
        Transform* transform = nullptr; // nullptr: a free slot
        std::uint32_t seenChange = 0;
        bool pending = false;     // a shape change or a missing fixture waits for the next step
        int nextOnTransform = -1; // another collider slot on the same transform, or -1
    };

    struct ColliderSlot {
        Collider2D* collider = nullptr; // nullptr: a free slot
        b2Fixture* fixture = nullptr;
        b2Body* body = nullptr;
        int bodySlot = -1; // -1: an implicit static body owned by this slot
        const Transform* transform = nullptr;
        /// The body transform's change count when the collider's was last read: when both moved
        /// by the same count, only the body moved and the shape still holds.
        std::uint32_t seenBodyChange = 0;
        Vector3 seenScale{1.0f, 1.0f, 1.0f}; // the body transform's world scale in the shape
        std::uint64_t seenParentChanges = 0; // Transform::parentChanges() when last synced
        ShapeParams shape;
        /// The collider's transform, then its ancestors up to its body's transform (or the root),
        /// to notice a change of parents.
        std::vector<const Transform*> chain;
        bool shapeDirty = false;
        bool newFixture = false;
    };

    /// Something the queries see changed (see queryVersion).
    void QueriesChanged();
    void SyncBodiesIn();
    void SyncCollidersIn();
    void SyncBodiesOut();

    int FindBodyFor(ColliderSlot& slot);
    bool ChainIntact(const ColliderSlot& slot) const;
    void Attach(ColliderSlot& slot);
    void Detach(ColliderSlot& slot);
    void ReattachIfMoved(ColliderSlot& slot);
    ShapeParams ComputeShape(ColliderSlot& slot) const;
    void ReshapeInPlace(ColliderSlot& slot, const ShapeParams& shape);
    void Sync(ColliderSlot& slot, Watch& watch);
    void Remember(ColliderSlot& slot, Watch& watch);
    void Tag(int index);
    void Untag(int index);
    void ApplyMass(BodySlot& slot);
    void MovePoseOf(b2Body* body, b2Vec2 position, float angle);
    /// A moved body wakes; a static one wakes what rests on it.
    void WakeAround(b2Body* body);

    static Affine LocalOf(const Transform& t);
    static Affine Mul(const Affine& p, const Affine& l);

    // The listeners come first so that they outlive the b2World.
    LayerFilter _filter;
    ContactDispatcher _dispatcher;
    b2World _world;
    int _velocityIterations;
    int _positionIterations;
    std::array<std::uint32_t, 32> _collides;
    std::vector<BodySlot> _bodies;
    std::vector<ColliderSlot> _colliders;
    std::vector<Watch> _watch; // one per collider slot
    std::vector<int> _freeBodies;
    std::vector<int> _freeColliders;
    /// Chains with room made with the world, handed to new collider slots, so that a run that
    /// reaches a new number of colliders allocates nothing for the slot.
    std::vector<std::vector<const Transform*>> _spareChains;
    std::vector<int> _scratchSlots;
    std::vector<int> _pendingSlots; // slots whose watch was left pending (may repeat or be freed)
    std::vector<int> _changedSlots; // the slots a step looks at
    bool _roomAhead = false;
    bool _profiling = false;
    Physics2DProfile _profile;
    std::uint64_t _queryVersion = 0;
};

} // namespace engine
