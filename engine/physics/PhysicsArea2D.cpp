#include "engine/physics/PhysicsArea2D.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// How much the boxes kept for the quick test grow: a shape's own test decides near its edge.
constexpr float kBoxMargin = 0.05f;

Collider2D* ColliderOf(b2Fixture* fixture) {
    return reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer);
}

} // namespace

void PhysicsArea2D::Clear() {
    _count = 0;
    _complete = false;
    _world = nullptr;
}

bool PhysicsArea2D::current() const {
    const PhysicsWorld* world = PhysicsWorld::Current();
    return _complete && world != nullptr && world == _world && world->queryVersion() == _version;
}

bool PhysicsArea2D::Gather(Vector2 min, Vector2 max, int layerMask) {
    Clear();
    const PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr)
        return false;
    _mask = static_cast<std::uint32_t>(layerMask);
    _min = {std::min(min.x, max.x), std::min(min.y, max.y)};
    _max = {std::max(min.x, max.x), std::max(min.y, max.y)};
    // The world's tree is walked as its ray casts walk it, so the colliders come in the order a
    // ray cast meets them: that order settles ties between shapes hit at the same distance.
    struct Collect final : b2QueryCallback {
        PhysicsArea2D& area;
        bool full = false;
        explicit Collect(PhysicsArea2D& a) : area(a) {}
        bool ReportFixture(b2Fixture* f) override {
            Collider2D* c = ColliderOf(f);
            const std::uint32_t bit = 1u << (c->gameObject().layer() & 31);
            if ((area._mask & bit) == 0)
                return true;
            if (area._count == kCapacity) {
                full = true;
                return false;
            }
            const b2AABB& box = f->GetAABB(0);
            area._entries[static_cast<std::size_t>(area._count++)] = {f,
                                                                      c,
                                                                      bit,
                                                                      f->IsSensor(),
                                                                      box.lowerBound.x - kBoxMargin,
                                                                      box.lowerBound.y - kBoxMargin,
                                                                      box.upperBound.x + kBoxMargin,
                                                                      box.upperBound.y + kBoxMargin};
            return true;
        }
    } collect(*this);
    b2AABB box;
    box.lowerBound.Set(_min.x, _min.y);
    box.upperBound.Set(_max.x, _max.y);
    world->box2dWorld().QueryAABB(&collect, box);
    _complete = !collect.full;
    if (!_complete)
        _count = 0;
    _world = world;
    _version = world->queryVersion();
    return _complete;
}

std::optional<RaycastHit2D> PhysicsArea2D::Raycast(Vector2 origin, Vector2 direction, float distance,
                                                   int layerMask) const {
    const PhysicsWorld* world = PhysicsWorld::Current();
    const float length = direction.magnitude();
    if (world == nullptr || !(length > 1e-6f) || !(distance >= 0.0f) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y))
        return Physics2D::Raycast(origin, direction, distance, layerMask);
    // The same steps as the world's ray cast, on the gathered shapes only.
    const Vector2 dir = direction / length;
    const float reach = distance > 1e-6f ? std::min(distance, PhysicsWorld::kMaxRayDistance) : 0.0f;
    const b2Vec2 p1(origin.x, origin.y);
    const b2Vec2 p2 = p1 + reach * b2Vec2(dir.x, dir.y);
    const std::uint32_t mask = static_cast<std::uint32_t>(layerMask);
    const float left = std::min(p1.x, p2.x), right = std::max(p1.x, p2.x);
    const float bottom = std::min(p1.y, p2.y), top = std::max(p1.y, p2.y);
    if (!current() || (mask & ~_mask) != 0 || left < _min.x || right > _max.x || bottom < _min.y ||
        top > _max.y)
        return world->Raycast(origin, direction, distance, mask);
    const bool hitTriggers = world->queriesHitTriggers;
    const auto accepts = [&](const Entry& e) {
        return (mask & e.layerBit) != 0 && (hitTriggers || !e.trigger);
    };

    // One pass over the gathered shapes, in the world's order, asks both of the world's
    // questions: whether a shape holds the start (the first that does is the answer, whatever
    // the ray meets), and where the ray meets the shapes, cut at the nearest hit so far (an
    // equally near one later in the order wins). A shape off the ray's box is neither.
    const bool startInside = world->queriesStartInColliders;
    bool casting = reach > 0.0f;
    const Entry* found = nullptr;
    b2Vec2 point(0.0f, 0.0f), normal(0.0f, 0.0f);
    b2RayCastInput input;
    input.p1 = p1;
    input.p2 = p2;
    input.maxFraction = 1.0f;
    for (int i = 0; i < _count; ++i) {
        const Entry& e = _entries[static_cast<std::size_t>(i)];
        if (e.right < left || e.left > right || e.top < bottom || e.bottom > top || !accepts(e))
            continue;
        // (A shape holds the point only if its box does.)
        if (startInside && p1.x >= e.left && p1.x <= e.right && p1.y >= e.bottom && p1.y <= e.top &&
            e.fixture->TestPoint(p1))
            return RaycastHit2D{e.collider, origin, -dir, 0.0f, 0.0f};
        if (!casting)
            continue;
        b2RayCastOutput output;
        if (!e.fixture->RayCast(&output, input, 0))
            continue;
        found = &e;
        point = (1.0f - output.fraction) * p1 + output.fraction * p2;
        normal = output.normal;
        input.maxFraction = output.fraction;
        // The world's walk stops at a hit at the start; a shape holding the start still wins.
        casting = output.fraction != 0.0f;
        if (!casting && !startInside)
            break;
    }
    if (found == nullptr)
        return std::nullopt;
    const float travelled = input.maxFraction * reach;
    return RaycastHit2D{found->collider,
                        {point.x, point.y},
                        {normal.x, normal.y},
                        travelled,
                        std::isfinite(distance) && distance > 0.0f ? travelled / distance
                                                                   : input.maxFraction};
}

} // namespace engine
