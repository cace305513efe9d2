/*
 * Keeps a running list of the surfaces and hazards around the hero, each with its box, velocity
 * and manner of moving. Once per call, Sense first lets Refresh update or drop the bodies already
 * followed, then gathers the colliders near the hero and casts rays down and ahead through them.
 * What a ray meets goes through Register, which adds a collider only when its id is not in the
 * list yet. Velocity, swept box and falling time therefore grow out of repeated Refresh calls, not
 * out of the rays.
 */
#include "game/autopilot/TrackSensor.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "game/app/LayersInfo.h"
#include "game/world/FallingPlatform.h"
#include "game/world/MovingObstacle.h"
#include "game/world/MovingPlatform.h"
#include "game/world/ObjectPingPong.h"
#include "game/world/SwingObstacle.h"

#include <algorithm>
#include <cmath>

namespace {

/// How far the sensor looks behind and ahead of the hero, and how high above him it starts.
constexpr float kBehind = 1.0f;
constexpr float kAhead = 15.0f;
// Spacing over two frames together; a single frame casts every other column, so its columns stand
// 1 unit apart.
constexpr float kColumnStep = 0.5f;
constexpr float kAbove = 8.0f;
constexpr float kLowest = -10.0f;
/// Heights (above the hero's feet) of the rays cast straight ahead for obstacles.
constexpr float kForwardHeights[] = {0.1f, 0.45f, 0.8f, 1.3f, 2.0f, 2.8f, 3.6f};

// The first matching component decides, so the order of the checks matters: a surface with both a
// moving and a falling platform follows the moving one. Surfaces and hazards look for different
// components. A static ping-pong object does not count as moving by itself and goes on to the
// MovingObstacle check.
TrackSensor::Motion MotionOf(const engine::Collider2D& c, TrackSensor::Kind kind) {
    const engine::GameObject& go = c.gameObject();
    if (kind == TrackSensor::Kind::Surface) {
        if (const auto* m = go.GetComponentInParent<MovingPlatform>())
            return m->MoveType == MovementType::Loop ? TrackSensor::Motion::BackAndForth
                                                     : TrackSensor::Motion::Straight;
        if (go.GetComponentInParent<FallingPlatform>() != nullptr)
            return TrackSensor::Motion::Straight;
        return TrackSensor::Motion::Still;
    }
    if (go.GetComponentInParent<SwingObstacle>() != nullptr)
        return TrackSensor::Motion::BackAndForth;
    if (const auto* p = go.GetComponentInParent<ObjectPingPong>(); p != nullptr && !p->IsStatic)
        return TrackSensor::Motion::BackAndForth;
    if (const auto* m = go.GetComponentInParent<MovingObstacle>())
        return m->MoveType == MovementType::Loop ? TrackSensor::Motion::BackAndForth
                                                 : TrackSensor::Motion::Straight;
    return TrackSensor::Motion::Still;
}

// Takes the larger axis scale, sign dropped, for the radius: radius 0.5 under scale (2, -1) gives
// 1, so the box is 2 by 2. The offset goes through the whole transform, rotation included.
TrackBox CircleBox(const engine::CircleCollider2D& circle) {
    const engine::Transform& t = circle.transform();
    const engine::Vector3 s = t.lossyScale();
    const float r = circle.radius() * std::max(std::fabs(s.x), std::fabs(s.y));
    const engine::Vector3 c = t.TransformPoint({circle.offset().x, circle.offset().y, 0.0f});
    return {c.x - r, c.y - r, c.x + r, c.y + r};
}

engine::Vector2 HalfSize(const engine::BoxCollider2D& box) {
    return {std::fabs(box.size().x) / 2.0f, std::fabs(box.size().y) / 2.0f};
}

/// The world box around a rectangle of the given half size about the collider's offset.
TrackBox RectBox(const engine::Collider2D& collider, engine::Vector2 half) {
    const engine::Transform& t = collider.transform();
    const engine::Vector2 o = collider.offset();
    // Starts inside out, so the first corner's Union replaces all four sides.
    TrackBox out{1e9f, 1e9f, -1e9f, -1e9f};
    for (float sx : {-1.0f, 1.0f})
        for (float sy : {-1.0f, 1.0f}) {
            // All four corners are transformed because rotation can make any of them the
            // outermost: a 1 by 1 square turned by 45 degrees needs a box about 1.41 wide.
            const engine::Vector3 p = t.TransformPoint({o.x + sx * half.x, o.y + sy * half.y, 0.0f});
            out = out.Union({p.x, p.y, p.x, p.y});
        }
    return out;
}

/// ColliderBox with the collider's kind known.
TrackBox BoxOf(const engine::Collider2D& collider, TrackSensor::Shape shape) {
    switch (shape) {
    case TrackSensor::Shape::Circle:
        // The cast is unchecked, so the shape must come from ShapeOf for this same collider.
        // Storing it in the body spares Refresh a dynamic_cast per body and frame.
        return CircleBox(static_cast<const engine::CircleCollider2D&>(collider));
    case TrackSensor::Shape::Box:
        return RectBox(collider, HalfSize(static_cast<const engine::BoxCollider2D&>(collider)));
    case TrackSensor::Shape::Other:
        break;
    }
    // Other colliders are taken as a 1 by 1 rectangle in local units about their offset, whatever
    // their real outline.
    return RectBox(collider, {0.5f, 0.5f});
}

TrackSensor::Shape ShapeOf(const engine::Collider2D& collider) {
    if (dynamic_cast<const engine::CircleCollider2D*>(&collider) != nullptr)
        return TrackSensor::Shape::Circle;
    if (dynamic_cast<const engine::BoxCollider2D*>(&collider) != nullptr)
        return TrackSensor::Shape::Box;
    return TrackSensor::Shape::Other;
}

} // namespace

TrackBox TrackBox::Union(const TrackBox& o) const {
    return {std::min(left, o.left), std::min(bottom, o.bottom), std::max(right, o.right),
            std::max(top, o.top)};
}

TrackBox ColliderBox(const engine::Collider2D& collider) {
    if (const auto* circle = dynamic_cast<const engine::CircleCollider2D*>(&collider))
        return CircleBox(*circle);
    if (const auto* box = dynamic_cast<const engine::BoxCollider2D*>(&collider))
        return RectBox(collider, HalfSize(*box));
    return RectBox(collider, {0.5f, 0.5f});
}

void TrackSensor::Clear() {
    for (int i = 0; i < _count; ++i)
        _bodies[static_cast<std::size_t>(i)] = Body{};
    _count = 0;
    _area.Clear();
}

// Returns the body that follows this collider, new or already known, or nullptr when the list is
// full. A known collider keeps the kind it was first registered with. The pointer is into the
// list, whose slots Refresh moves and resets, so it must not be kept past the next Refresh.
TrackSensor::Body* TrackSensor::Register(engine::Collider2D& collider, Kind kind) {
    const std::int64_t id = collider.GetInstanceID();
    for (int i = 0; i < _count; ++i)
        if (_bodies[static_cast<std::size_t>(i)].id == id)
            return &_bodies[static_cast<std::size_t>(i)];
    if (_count == kCapacity)
        return nullptr; // the farthest things wait until nearer ones are behind
    Body& b = _bodies[static_cast<std::size_t>(_count++)];
    b = Body{};
    b.collider = &collider;
    b.id = id;
    b.kind = kind;
    b.motion = MotionOf(collider, kind);
    b.shape = ShapeOf(collider);
    b.box = b.swept = BoxOf(collider, b.shape);
    // Only a still surface at least 1 unit high is a block: one from 0 to 1 counts, a ledge 0.5
    // thick does not.
    b.block = kind == Kind::Surface && b.motion == Motion::Still && b.box.top - b.box.bottom >= 1.0f;
    if (kind == Kind::Surface)
        b.falling = collider.gameObject().GetComponentInParent<FallingPlatform>();
    b.fallsWhenLanded = b.falling.get() != nullptr;
    // These handles serve only to find where a one-way move ends, which Refresh works out each
    // frame; other motions leave them unset.
    if (b.motion == Motion::Straight && !b.fallsWhenLanded) {
        b.platform = collider.gameObject().GetComponentInParent<MovingPlatform>();
        b.mover = collider.gameObject().GetComponentInParent<MovingObstacle>();
    }
    return &b;
}

// Goes down one column, taking at most `levels` hits, and ends early on a miss or once the next
// start is at or below kLowest.
void TrackSensor::CastColumn(float x, float yTop, int mask, Kind kind, int levels) {
    float from = yTop;
    for (int level = 0; level < levels && from > kLowest; ++level) {
        ++_rays;
        const auto hit = _area.Raycast({x, from}, engine::Vector2::down(), from - kLowest, mask);
        if (!hit || hit->collider == nullptr)
            return;
        const Body* b = Register(*hit->collider, kind);
        // Look on below it: a platform may hide the ground or another platform under it.
        const float bottom = b != nullptr ? b->box.bottom : ColliderBox(*hit->collider).bottom;
        // The next ray starts just under the whole body, so it does not meet it again: with the
        // top at 2 and the bottom at 1.5 it starts at 1.48. Taking the lower of hit point and
        // bottom makes every level move down, so the column cannot stall.
        from = std::min(hit->point.y, bottom) - 0.02f;
    }
}

void TrackSensor::Refresh(engine::Vector2 heroPos, float dt) {
    int kept = 0;
    for (int i = 0; i < _count; ++i) {
        Body& b = _bodies[static_cast<std::size_t>(i)];
        engine::Collider2D* c = b.collider.get();
        // A body whose collider is gone or switched off loses its slot and its history; if a ray
        // meets it later, it starts afresh.
        if (c == nullptr || !c->isActiveAndEnabled())
            continue;
        const TrackBox now = BoxOf(*c, b.shape);
        // These limits are wider than the stretch the rays cover (1 behind, 15 ahead), so a body
        // that drifts out of the rays is still followed for a while instead of being dropped and
        // found again.
        if (now.right < heroPos.x - 3.0f || now.left > heroPos.x + kAhead + 6.0f)
            continue;
        if (dt > 0.0f) {
            // Movement of the box's centre, so a box that only grows evenly, say from 0..1 to
            // -0.2..1.2, has no speed.
            const engine::Vector2 moved{((now.left + now.right) - (b.box.left + b.box.right)) / 2.0f,
                                        ((now.bottom + now.top) - (b.box.bottom + b.box.top)) / 2.0f};
            const engine::Vector2 v = moved / dt;
            // Smoothed, but a start or a stop shows at once.
            b.velocity = b.seenFrames == 0 ? v : b.velocity * 0.3f + v * 0.7f;
        }
        b.box = now;
        // Only ever grows while the body is followed, so it covers every place the body was seen
        // in.
        b.swept = b.swept.Union(now);
        // Where a one-way move ends: its target, as the thing's own parent places it.
        b.stops = false;
        const auto stopOf = [&](const engine::GameObject* moved, engine::Vector3 localTarget) {
            if (moved == nullptr)
                return;
            const engine::Transform* parent = moved->transform().parent();
            const engine::Vector3 to = parent != nullptr ? parent->TransformPoint(localTarget) : localTarget;
            const engine::Vector3 at = moved->transform().position();
            b.stops = true;
            // An offset from where the thing is now, not a place; it is worked out anew each frame
            // and shrinks as the target comes nearer.
            b.toStop = {to.x - at.x, to.y - at.y};
        };
        if (MovingPlatform* p = b.platform.get(); p != nullptr && p->MoveType == MovementType::OneTime)
            stopOf(p->PlatformObj.get(), p->Target);
        else if (MovingObstacle* m = b.mover.get(); m != nullptr && m->MoveType == MovementType::OneTime)
            stopOf(m->TargetObject.get(), {m->TargetPos.x, m->TargetPos.y, 0.0f});
        if (b.fallsWhenLanded) {
            const FallingPlatform* falling = b.falling.get();
            // Counts from the first refresh that sees the platform falling, which gives 0; later
            // ones add dt. A negative value means it has not been seen falling.
            if (falling != nullptr && falling->IsPlatformFalling())
                b.fallingFor = b.fallingFor < 0.0f ? 0.0f : b.fallingFor + dt;
        }
        ++b.seenFrames;
        // Kept bodies close up over the dropped ones without changing their order.
        if (kept != i)
            _bodies[static_cast<std::size_t>(kept)] = std::move(b);
        ++kept;
    }
    for (int i = kept; i < _count; ++i)
        _bodies[static_cast<std::size_t>(i)] = Body{};
    _count = kept;
}

// Refresh has to come before the rays: it frees the slots of dropped bodies for new ones, and
// brings up to date the boxes CastColumn uses to step below a known body.
void TrackSensor::Sense(engine::Vector2 heroPos, float dt) {
    _rays = 0;
    Refresh(heroPos, dt);
    // The last column on odd frames is at 14.5 ahead (on even ones at 15), so this far is covered
    // whichever half is cast.
    _reach = heroPos.x + kAhead - 0.5f;
    // Never starts below height 8, even when the hero has dropped under 0: at y = -2 the columns
    // start at 8, at y = 3 they start at 11.
    const float yTop = std::max(heroPos.y, 0.0f) + kAbove;
    // One query of the world for the frame: every shape the columns and the forward rays below
    // can meet (a ray that would leave it is cast in the world).
    _area.Gather({heroPos.x - kBehind - 1.0f, kLowest - 1.0f}, {heroPos.x + kAhead + 1.0f, yTop + 1.0f},
                 LayersInfo::GroundMask | LayersInfo::ObsticleMask);
    // Half the columns each frame, alternating: what they find is followed from then on.
    const int parity = _frame++ & 1;
    const int columns = static_cast<int>((kBehind + kAhead) / kColumnStep);
    // Of the 33 columns (0 to 32), even frames cast 17 and odd ones 16. They run from behind the
    // hero forwards, so nearer columns get the free slots first.
    for (int i = parity; i <= columns; i += 2) {
        const float x = heroPos.x - kBehind + kColumnStep * static_cast<float>(i);
        // Surfaces and hazards are cast apart, so neither hides the other in the same column.
        CastColumn(x, yTop, LayersInfo::GroundMask, Kind::Surface, 3);
        CastColumn(x, yTop, LayersInfo::ObsticleMask, Kind::Hazard, 2);
    }
    // Rays ahead meet hazards that stand between two columns. Each registers only the first one it
    // hits, starting slightly behind the hero's position.
    for (float h : kForwardHeights) {
        ++_rays;
        if (const auto hit = _area.Raycast({heroPos.x - 0.3f, heroPos.y + h}, engine::Vector2::right(),
                                           kAhead, LayersInfo::ObsticleMask);
            hit && hit->collider != nullptr)
            Register(*hit->collider, Kind::Hazard);
    }
}
