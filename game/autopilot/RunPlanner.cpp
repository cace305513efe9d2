#include "game/autopilot/RunPlanner.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>

namespace {

/// Gap kept around hazards when judging a touch.
constexpr float kHazardMargin = 0.06f;
/// How close to a surface's top counts as standing on it, and how far below its top a body may
/// start and still land on it (the one-way platforms' rule).
constexpr float kStandTolerance = 0.08f;
constexpr float kLandTolerance = 0.05f;
/// How far into a block's side the hero may be pushed and still be against its wall.
constexpr float kWallDepth = 0.35f;
/// Standing against a wall longer than this is as bad as running into one.
constexpr float kStuckFor = 0.3f;
/// A platform under the hero that moves back and forth is followed for this long, then held
/// where it would be.
constexpr float kBackAndForthLookahead = 0.25f;
/// How much later than now a plan may start when it is asked whether waiting is still fine.
constexpr float kLaterDelays[] = {0.0f, 0.15f, 0.35f, 0.6f, 0.9f, 1.2f};
/// A trouble no plan gets through that is still this far off (game seconds) is not acted on yet.
constexpr float kStillFarOff = 0.9f;
/// Follow-up plans are tried from a settled state no sooner than this into a plan.
constexpr float kSettleAfter = 0.3f;
/// How far beyond where a body can matter to the steps it is still gone through (world units).
constexpr float kNearMargin = 0.25f;
/// A falling platform holds the hero for this long after he lands on it.
constexpr float kFallingGrace = 0.35f;

/// Where a body is t seconds from now, as far as it is safe to count on. `under` is true for the
/// surface the hero stands on now.
TrackBox At(const TrackSensor::Body& b, float t, bool under) {
    switch (b.motion) {
    case TrackSensor::Motion::Still:
        return b.box;
    case TrackSensor::Motion::Straight:
        if (b.fallsWhenLanded)
            return b.box; // still until it falls; then it is of no use (see kFallingGrace)
        {
            engine::Vector2 d = b.velocity * t;
            // It goes no farther than its target.
            const float stop2 = b.toStop.sqrMagnitude();
            if (b.stops && (stop2 < 1e-6f || engine::Vector2::Dot(d, b.toStop) >= stop2))
                d = b.toStop;
            return b.box.Moved(d);
        }
    case TrackSensor::Motion::BackAndForth:
        if (b.kind == TrackSensor::Kind::Hazard)
            return b.swept; // anywhere it has been seen
        if (under)
            return b.box.Moved(b.velocity * std::min(t, kBackAndForthLookahead));
        {
            // Anywhere along its way: count only on the part it always covers, at its lowest.
            const float w = b.box.right - b.box.left, h = b.box.top - b.box.bottom;
            return {b.swept.right - w, b.swept.bottom, b.swept.left + w, b.swept.bottom + h};
        }
    }
    return b.box;
}

void EdgeMargin(PlanOutcome& out, float margin) {
    margin = std::max(0.0f, margin);
    if (margin < out.clearance) {
        out.clearance = margin;
        out.hazardClose = false;
    }
}

/// Moves k on to the next slot to go through: the next of all `count`, or the next one left in
/// the set `left` (bit k: slot k) when only those near are gone through. False when none is left.
bool NextSlot(bool onlyNear, std::uint64_t& left, int count, int& k) {
    if (!onlyNear)
        return ++k < count;
    if (left == 0)
        return false;
    k = std::countr_zero(left);
    left &= left - 1;
    return true;
}

float Gap(const TrackBox& a, const TrackBox& b) {
    const float dx = std::max(a.left - b.right, b.left - a.right);
    const float dy = std::max(a.bottom - b.top, b.bottom - a.top);
    return std::max(dx, dy);
}

} // namespace

RunPlan RunPlan::Delayed(float delay) const {
    RunPlan p = *this;
    if (p.jumpAt >= 0.0f)
        p.jumpAt += delay;
    if (p.secondJumpAt >= 0.0f)
        p.secondJumpAt += delay;
    if (p.crouchAt >= 0.0f)
        p.crouchAt += delay;
    return p;
}

void RunPlanner::Prepare(const TrackSensor& world) const {
    StepBoxes& p = _steps;
    p.world = &world;
    p.dt = model.dt;
    p.surfaceCount = p.hazardCount = p.movingCount = 0;
    p.anyBeyondColumns = false;
    p.filledSteps = 0;
    p.lowestStill = 1e9f;
    for (int i = 0; i < world.count(); ++i) {
        const TrackSensor::Body& b = world.body(i);
        StepBoxes::Part& part = p.parts[static_cast<std::size_t>(i)];
        part = {};
        part.box = b.box;
        part.falls = b.fallsWhenLanded;
        part.block = b.block;
        part.backAndForth = b.motion == TrackSensor::Motion::BackAndForth;
        part.surface = b.kind == TrackSensor::Kind::Surface;
        part.fallingFor = b.fallingFor;
        // Only what moves along a straight line is somewhere else at each step: still things,
        // falling platforms before they fall, things at rest, and things that move back and
        // forth (counted on where they can always or ever be) are where they are at every step.
        const bool moves = b.motion == TrackSensor::Motion::Straight && !b.fallsWhenLanded &&
                           (b.velocity.x != 0.0f || b.velocity.y != 0.0f);
        part.ahead = At(b, 0.0f, false);
        if (moves && p.movingCount < StepBoxes::kMaxMoving) {
            part.column = static_cast<std::int8_t>(p.movingCount);
            p.moving[static_cast<std::size_t>(p.movingCount++)] = static_cast<std::uint8_t>(i);
        } else if (moves) {
            part.column = -2; // beyond the columns: worked out at each step
            p.anyBeyondColumns = true;
        }
        StepBoxes::Slot slot;
        slot.box = part.ahead;
        slot.bit = i < 64 ? std::uint64_t{1} << i : 0;
        slot.index = static_cast<std::uint8_t>(i);
        slot.column = part.column;
        slot.falls = part.falls;
        slot.block = part.block;
        slot.backAndForth = part.backAndForth;
        // The steps test his feet against a surface's sides, and a hazard's sides against his
        // feet widened by the hazard margin and a unit; the margin beyond is far wider than any
        // rounding of those sums.
        const float reachOut = part.surface ? 0.0f : kHazardMargin + 1.0f;
        slot.nearFrom = part.ahead.left - model.feet.right - reachOut - kNearMargin;
        slot.nearTo = part.ahead.right - model.feet.left + reachOut + kNearMargin;
        if (!part.surface) {
            p.hazards[static_cast<std::size_t>(p.hazardCount++)] = slot;
        } else {
            if (i < 64)
                p.surfaces[static_cast<std::size_t>(p.surfaceCount++)] = slot;
            if (b.motion == TrackSensor::Motion::Still)
                p.lowestStill = std::min(p.lowestStill, b.box.top);
        }
    }
}

void RunPlanner::FillSteps(int step) const {
    StepBoxes& p = _steps;
    step = std::min(step, StepBoxes::kMaxSteps);
    for (int s = p.filledSteps + 1; s <= step; ++s) {
        const float t = static_cast<float>(s) * p.dt;
        for (int k = 0; k < p.movingCount; ++k)
            p.boxes[static_cast<std::size_t>((s - 1) * StepBoxes::kMaxMoving + k)] =
                At(p.world->body(p.moving[static_cast<std::size_t>(k)]), t, false);
    }
    p.filledSteps = std::max(p.filledSteps, step);
}

TrackBox RunPlanner::BoxAt(int i, int step, float t, bool under) const {
    const StepBoxes::Part& part = _steps.parts[static_cast<std::size_t>(i)];
    if (part.column == -1 && !(under && part.backAndForth))
        return part.ahead;
    // Only a surface that moves back and forth is seen differently from above it.
    if (part.column < 0 || step > StepBoxes::kMaxSteps || (under && part.backAndForth))
        return At(_steps.world->body(i), t, under);
    if (step > _steps.filledSteps)
        FillSteps(step);
    return _steps.boxes[static_cast<std::size_t>((step - 1) * StepBoxes::kMaxMoving + part.column)];
}

PlanOutcome RunPlanner::Simulate(const TrackSensor& world, const HeroSnapshot& start, const RunPlan& plan,
                                 bool followUps) const {
    Prepare(world);
    return Run(world, start, plan, followUps, horizon);
}

RunPlanner::Origin RunPlanner::OriginOf(const TrackSensor& world, const HeroSnapshot& start) const {
    const HeroModel& m = model;
    const StepBoxes& prepared = _steps;
    Origin o;
    o.walk.x = start.x;
    o.walk.y = start.y;
    o.walk.vy = start.vy;
    o.walk.grounded = start.grounded;
    o.walk.jumps = start.jumpsLeft;
    o.walk.crouch = start.crouching;
    o.walk.sinceJump = start.sinceJump;
    o.walk.sinceStandUp = start.sinceStandUp;
    o.walk.walkedOff = !start.grounded && start.jumpsLeft == 2 && start.walkedOffY < 1e8f;
    o.walk.walkOffY = o.walk.walkedOff ? start.walkedOffY : start.y;
    o.walk.out.clearance = 1.0f;
    o.carrierVx = start.carrierVx;
    const float x = start.x, y = start.y;
    for (int i = 0; i < world.count() && i < 64; ++i) {
        const StepBoxes::Part& b = prepared.parts[static_cast<std::size_t>(i)];
        if ((start.grounded || start.blocked) && b.block && y < b.box.top - kLandTolerance &&
            y + m.feet.top > b.box.bottom && x + m.feet.right >= b.box.left - kStandTolerance &&
            x + m.feet.right <= b.box.left + kWallDepth)
            o.againstAtStart |= std::uint64_t{1} << i;
        o.walk.fallStart[static_cast<std::size_t>(i)] = b.fallingFor >= 0.0f ? -b.fallingFor : 1e9f;
        if (start.grounded && b.surface && o.startUnder < 0 && x + m.feet.right > b.box.left &&
            x + m.feet.left < b.box.right && std::fabs(y - b.box.top) <= kStandTolerance)
            o.startUnder = i;
    }
    // Every box is the same at every step unless something moves in a line, or he stands on a
    // surface that moves back and forth.
    o.stillWorld =
        prepared.movingCount == 0 && !prepared.anyBeyondColumns &&
        !(o.startUnder >= 0 && prepared.parts[static_cast<std::size_t>(o.startUnder)].backAndForth);
    float deathY = m.deathY;
    // A drop well below the lowest still ground around counts as a fall: it leaves him at the
    // mercy of one jump, so plans act before it. Once he is below it already, any lower is a fall.
    float lowest = prepared.lowestStill;
    if (lowest > 1e8f)
        lowest = start.y;
    o.deathY = std::max(deathY, std::min(lowest - m.dropAllowance, start.y - 0.05f));
    return o;
}

PlanOutcome RunPlanner::Run(const TrackSensor& world, const HeroSnapshot& start, const RunPlan& plan,
                            bool followUps, float horizonBase) const {
    const Origin origin = OriginOf(world, start);
    Walk walk = origin.walk;
    return PlayFrom(world, origin, walk, plan, followUps, horizonBase, nullptr);
}

template <bool kStill>
PlanOutcome RunPlanner::Play(const TrackSensor& world, const Origin& origin, Walk& w, const RunPlan& plan,
                             bool followUps, float horizonBase, Checkpoints* record) const {
    // The model and what the world gives are copied: nothing the steps write can change them.
    const HeroModel m = model;
    const StepBoxes& prepared = _steps;
    const float reach = world.reach();
    const int startUnder = origin.startUnder;
    const std::uint64_t againstAtStart = origin.againstAtStart;
    const float deathY = origin.deathY;
    float x = w.x, y = w.y, vy = w.vy;
    bool grounded = w.grounded;
    int jumps = w.jumps;
    bool crouch = w.crouch;
    float sinceJump = w.sinceJump;
    float sinceStandUp = w.sinceStandUp;
    // None of the plan's presses has come yet (a walk is picked up only before the first).
    bool firstDone = plan.jumpAt < 0.0f, secondDone = plan.secondJumpAt < 0.0f;
    bool crouchStarted = plan.crouchAt < 0.0f, crouchEnded = plan.crouchAt < 0.0f;
    int standing = w.standing; // the surface he stands on
    bool walkedOff = w.walkedOff;
    float walkOffY = w.walkOffY;
    std::uint64_t passing = w.passing; // surfaces he is passing through from below or the side
    // When each falling platform began to fall (or will, once he lands on it).
    std::array<float, 64>& fallStart = w.fallStart;
    float blockedFor = w.blockedFor;
    PlanOutcome out = w.out;
    int presses = w.presses;
    // A plan that starts later is looked at as far past its start as one that starts now.
    float first = 0.0f;
    for (float a : {plan.jumpAt, plan.crouchAt})
        if (a >= 0.0f)
            first = first == 0.0f ? a : std::min(first, a);
    const float horizon = std::max(horizonBase, first + planReach);
    const int steps = static_cast<int>(horizon / m.dt + 0.5f);
    const auto boxAt = [&](int i, int step, float t) {
        if constexpr (kStill)
            return prepared.parts[static_cast<std::size_t>(i)].ahead;
        else
            return BoxAt(i, step, t, i == startUnder);
    };
    // In a still world only the bodies near him are gone through, in the sensor's order: the
    // others are passed by (a surface he is not over only loses its passing mark). The set is
    // made again once he leaves the stretch over which it holds.
    std::uint64_t nearSurfaces = 0, nearHazards = 0, nearBits = 0;
    float stretchFrom = 1.0f, stretchTo = -1.0f; // empty: made at the first step
    const bool skipFar = kStill && prepared.hazardCount <= 64;
    // The first of the steps to keep that is still to come.
    int next = 0;
    while (record != nullptr && next < record->wanted &&
           record->steps[static_cast<std::size_t>(next)] <= w.step)
        ++next;
    for (int step = w.step + 1; step <= steps; ++step) {
        const float t = static_cast<float>(step) * m.dt;
        // Inputs that take effect at this step.
        if (!crouchStarted && t >= plan.crouchAt) {
            crouchStarted = true;
            crouch = true;
            ++presses;
        }
        if (crouchStarted && !crouchEnded && t >= plan.crouchAt + plan.crouchFor) {
            crouchEnded = true;
            crouch = false;
            sinceStandUp = 0.0f;
        }
        bool jumpedNow = false;
        // The jump presses that land at this step (both may, one after the other).
        int jumpPresses = 0;
        if (!firstDone && t >= plan.jumpAt) {
            firstDone = true;
            ++jumpPresses;
        }
        if (!secondDone && t >= plan.secondJumpAt) {
            secondDone = true;
            ++jumpPresses;
        }
        for (; jumpPresses > 0; --jumpPresses) {
            ++presses;
            if (jumps >= 1 && !crouch) {
                // How much ground is left behind his feet when he takes off; none after walking off.
                if (grounded && standing >= 0)
                    EdgeMargin(out, boxAt(standing, step, t).right - (x + m.feet.left));
                else if (walkedOff && jumps == 2)
                    out.clearance = std::min(out.clearance, std::max(0.0f, 0.3f - (walkOffY - y)));
                jumps -= 1;
                vy = m.dt * (m.jumpAcceleration + m.gravity);
                grounded = false;
                standing = -1;
                sinceJump = 0.0f;
                jumpedNow = true;
            }
        }
        sinceJump += m.dt;
        sinceStandUp += m.dt;
        const float gScale = crouch ? m.crouchGravityScale : 1.0f;
        const float prevY = y;
        float carrier = origin.carrierVx;
        if (grounded && standing >= 0)
            carrier = world.body(standing).velocity.x;
        const float prevX = x;
        x += (m.runSpeed + carrier) * m.dt;
        if (!grounded) {
            if (!jumpedNow)
                vy += m.dt * m.gravity * gScale;
            y += vy * m.dt;
        }
        const TrackBox feet{x + m.feet.left, y + m.feet.bottom, x + m.feet.right, y + m.feet.top};

        // Surfaces: standing, landing, passing through, running into a block.
        int support = -1;
        float supportTop = -1e9f;
        bool probeOver = false;
        bool wall = false;
        if (!kStill && prepared.movingCount > 0 && step > prepared.filledSteps)
            FillSteps(step);
        if (skipFar && !(x >= stretchFrom && x <= stretchTo))
            Near(x, nearSurfaces, nearBits, nearHazards, stretchFrom, stretchTo);
        if (skipFar)
            passing &= nearBits;
        std::uint64_t surfacesLeft = nearSurfaces;
        for (int k = -1; NextSlot(skipFar, surfacesLeft, prepared.surfaceCount, k);) {
            const StepBoxes::Slot& b = prepared.surfaces[static_cast<std::size_t>(k)];
            const int i = b.index;
            if (b.falls && t - fallStart[static_cast<std::size_t>(i)] > kFallingGrace)
                continue; // fallen away
            const TrackBox box = kStill || (b.column == -1 && !b.backAndForth) ? b.box : boxAt(i, step, t);
            const bool overX = feet.left < box.right && box.left < feet.right;
            if (!overX) {
                passing &= ~b.bit;
                continue;
            }
            const std::uint64_t bit = b.bit;
            const bool overlaps = feet.bottom < box.top && box.bottom < feet.top;
            // A brick block's sides are walls: coming from its left below its top, he stops
            // against it (and, in the air, goes on rising or falling along it).
            if (b.block && overlaps && y < box.top - kLandTolerance &&
                prevX + m.feet.right <= box.left + kWallDepth) {
                x = std::min(x, box.left - m.feet.right);
                // Standing against it from the start is where he is, not how a plan ends; staying
                // there is.
                if (grounded) {
                    blockedFor += m.dt;
                    wall = wall || (againstAtStart & bit) == 0 || blockedFor > first + kStuckFor;
                }
                continue;
            }
            if (!overlaps && !(grounded && std::fabs(y - box.top) <= kStandTolerance))
                passing &= ~bit;
            if ((passing & bit) != 0)
                continue;
            if (grounded) {
                if (std::fabs(y - box.top) <= kStandTolerance && box.top > supportTop) {
                    support = i;
                    supportTop = box.top;
                } else if (overlaps && y < box.top - kLandTolerance) {
                    passing |= bit;
                    wall = wall || b.block;
                }
            } else if (vy <= 0.0f && prevY >= box.top - kLandTolerance && y <= box.top) {
                if (box.top > supportTop) {
                    support = i;
                    supportTop = box.top;
                }
            } else if (overlaps && y < box.top - kLandTolerance) {
                passing |= bit;
            }
            if (x + m.probeX >= box.left && x + m.probeX <= box.right &&
                std::fabs(y - box.top) <= kStandTolerance)
                probeOver = true;
        }
        if (support >= 0) {
            if (!grounded) {
                // How far onto the surface he lands.
                const TrackBox box = boxAt(support, step, t);
                EdgeMargin(out, std::min(feet.right - box.left, box.right - feet.left));
            }
            walkedOff = false;
            grounded = true;
            standing = support;
            float& fall = fallStart[static_cast<std::size_t>(support)];
            if (prepared.parts[static_cast<std::size_t>(support)].falls && fall > t)
                fall = t;
            y = supportTop;
            vy = 0.0f;
        } else if (grounded) {
            grounded = false; // walked off an edge
            walkedOff = true;
            walkOffY = y;
            standing = -1;
            vy = 0.0f;
        }
        if (grounded && !crouch && sinceJump >= m.jumpAnimation && sinceStandUp >= m.standUpAnimation &&
            (probeOver || support >= 0))
            jumps = 2;

        // Hazards: the feet always, the upper body while standing on the ground.
        bool hit = false;
        if (prepared.hazardCount > 0 && (!skipFar || nearHazards != 0)) {
            const TrackBox hitFeet{x + m.feet.left - kHazardMargin, y + m.feet.bottom - kHazardMargin,
                                   x + m.feet.right + kHazardMargin, y + m.feet.top + kHazardMargin};
            const bool upperOn = grounded && !crouch;
            const TrackBox hitUpper{x + m.upper.left - kHazardMargin, y + m.upper.bottom - kHazardMargin,
                                    x + m.upper.right + kHazardMargin, y + m.upper.top + kHazardMargin};
            std::uint64_t hazardsLeft = nearHazards;
            for (int k = -1; NextSlot(skipFar, hazardsLeft, prepared.hazardCount, k);) {
                const StepBoxes::Slot& h = prepared.hazards[static_cast<std::size_t>(k)];
                const TrackBox box = kStill || h.column == -1 ? h.box : BoxAt(h.index, step, t, false);
                if (box.right < hitFeet.left - 1.0f || box.left > hitFeet.right + 1.0f)
                    continue;
                if (box.Overlaps(hitFeet) || (upperOn && box.Overlaps(hitUpper))) {
                    hit = true;
                    break;
                }
                float gap = std::max(0.0f, Gap(hitFeet, box));
                if (upperOn)
                    gap = std::min(gap, std::max(0.0f, Gap(hitUpper, box)));
                if (gap < out.clearance) {
                    out.clearance = gap;
                    out.hazardClose = true;
                }
            }
        }
        const PlanOutcome::End end = hit          ? PlanOutcome::End::Hit
                                     : y < deathY ? PlanOutcome::End::Fall
                                     : wall       ? PlanOutcome::End::Wall
                                                  : PlanOutcome::End::Safe;
        if (end != PlanOutcome::End::Safe) {
            out.end = end;
            out.survived = t;
            out.value = t;
            return out;
        }
        // Past what the sensor has seen, the plan is as good as it looks so far.
        if (x > reach)
            break;
        // Where he is after this step, for the plans that go on from here as this one did.
        if (record != nullptr && next < record->wanted &&
            step == record->steps[static_cast<std::size_t>(next)]) {
            ++next;
            Walk& c = record->walks[static_cast<std::size_t>(record->count++)];
            c = w; // the falling platforms' times
            c.step = step;
            c.x = x;
            c.y = y;
            c.vy = vy;
            c.grounded = grounded;
            c.jumps = jumps;
            c.crouch = crouch;
            c.sinceJump = sinceJump;
            c.sinceStandUp = sinceStandUp;
            c.standing = standing;
            c.walkedOff = walkedOff;
            c.walkOffY = walkOffY;
            c.passing = passing;
            c.blockedFor = blockedFor;
            c.out = out;
            c.presses = presses;
        }
        // Settled: the plan's presses are done and he stands with both jumps again.
        const bool pressesDone = firstDone && secondDone && crouchEnded;
        if (followUps && pressesDone && grounded && jumps == 2 && !crouch && t >= kSettleAfter &&
            t < horizon - m.dt) {
            HeroSnapshot settled;
            settled.x = x;
            settled.y = y;
            settled.grounded = true;
            settled.jumpsLeft = 2;
            settled.sinceJump = sinceJump;
            settled.sinceStandUp = sinceStandUp;
            settled.walkedOffY = 1e9f;
            settled.carrierVx = standing >= 0 ? world.body(standing).velocity.x : 0.0f;
            PlanOutcome next = BestFollowUp(world, settled, horizon - t);
            next.survived += t;
            next.clearance = std::min(next.clearance, out.clearance);
            if (next.end != PlanOutcome::End::Safe) {
                next.value = next.survived;
                return next;
            }
            next.survived = horizon;
            next.value = horizon + 0.2f * std::min(next.clearance, 0.5f) + 0.05f - 0.01f * presses;
            return next;
        }
    }
    out.end = PlanOutcome::End::Safe;
    out.survived = horizon;
    // Landing on the ground at the end is worth more than still being in the air.
    out.value = horizon + 0.2f * std::min(out.clearance, 0.5f) + (grounded ? 0.05f : 0.0f) - 0.01f * presses;
    return out;
}

int RunPlanner::Candidates(const HeroSnapshot& s, float at, bool withCrouches, std::array<RunPlan, 24>& out,
                           bool coarse) const {
    int n = 0;
    const bool canJump = s.jumpsLeft >= 1 && !s.crouching;
    if (canJump) {
        out[static_cast<std::size_t>(n++)] = RunPlan{at, -1.0f, -1.0f, 0.0f};
        if (s.jumpsLeft >= 2) {
            static constexpr float kFine[] = {0.12f, 0.2f, 0.28f, 0.36f, 0.44f, 0.52f, 0.6f, 0.7f, 0.8f};
            static constexpr float kCoarse[] = {0.3f, 0.55f};
            for (float second : coarse ? std::span<const float>(kCoarse) : std::span<const float>(kFine))
                out[static_cast<std::size_t>(n++)] = RunPlan{at, at + second, -1.0f, 0.0f};
        }
    }
    if (coarse) {
        if (withCrouches)
            out[static_cast<std::size_t>(n++)] = RunPlan{-1.0f, -1.0f, at, 0.6f};
        return n;
    }
    if (!withCrouches)
        return n;
    for (float hold : {0.25f, 0.5f, 0.8f, 1.2f})
        out[static_cast<std::size_t>(n++)] = RunPlan{-1.0f, -1.0f, at, hold};
    if (s.grounded)
        for (float hold : {0.3f, 0.6f})
            out[static_cast<std::size_t>(n++)] = RunPlan{at + hold + 0.04f, -1.0f, at, hold};
    return n;
}

PlanOutcome RunPlanner::BestFollowUp(const TrackSensor& world, const HeroSnapshot& settled,
                                     float timeLeft) const {
    static constexpr RunPlan kFollowUps[] = {
        {0.02f, -1.0f, -1.0f, 0.0f}, {0.12f, -1.0f, -1.0f, 0.0f}, {0.22f, -1.0f, -1.0f, 0.0f},
        {0.32f, -1.0f, -1.0f, 0.0f}, {0.44f, -1.0f, -1.0f, 0.0f}, {0.58f, -1.0f, -1.0f, 0.0f},
        {0.02f, 0.4f, -1.0f, 0.0f},  {0.2f, 0.58f, -1.0f, 0.0f},  {0.02f, 0.7f, -1.0f, 0.0f},
        {-1.0f, -1.0f, 0.02f, 0.6f}, {-1.0f, -1.0f, 0.25f, 0.6f},
    };
    constexpr std::size_t kCount = std::size(kFollowUps);
    static_assert(kCount <= Checkpoints::kMax);
    const Origin origin = OriginOf(world, settled);
    // Up to the step before its first press a follow-up goes exactly as the plain run goes: the
    // plain run keeps its walk at those steps and each follow-up is played on from there.
    std::array<RunPlan, kCount> plans{};
    std::array<int, kCount> before{};
    Checkpoints& record = _followUpWalks;
    record.wanted = record.count = 0;
    for (std::size_t k = 0; k < kCount; ++k) {
        plans[k] = kFollowUps[k].Delayed(followUpDelay);
        before[k] = FirstPressStep(plans[k]) - 1;
        Want(record, before[k]);
    }
    std::sort(record.steps.begin(), record.steps.begin() + record.wanted);
    Walk walk = origin.walk;
    PlanOutcome best =
        PlayFrom(world, origin, walk, RunPlan{}, false, timeLeft, shortcuts ? &record : nullptr);
    if (best.end == PlanOutcome::End::Safe)
        return best;
    const bool crouches = best.end == PlanOutcome::End::Hit;
    for (std::size_t k = 0; k < kCount; ++k) {
        const RunPlan& p = plans[k];
        if (p.crouchAt >= 0.0f && !crouches)
            continue;
        // The latest walk kept before its first press (the plain run may have ended sooner).
        const Walk* from = Latest(record, before[k]);
        walk = from != nullptr ? *from : origin.walk;
        const PlanOutcome o = PlayFrom(world, origin, walk, p, false, timeLeft, nullptr);
        if (o.survived > best.survived || (o.end == PlanOutcome::End::Safe && o.clearance > best.clearance))
            best = o;
        if (best.end == PlanOutcome::End::Safe)
            break;
    }
    return best;
}

void RunPlanner::Want(Checkpoints& record, int step) {
    if (step < 1 || record.wanted == Checkpoints::kMax)
        return;
    for (int i = 0; i < record.wanted; ++i)
        if (record.steps[static_cast<std::size_t>(i)] == step)
            return;
    record.steps[static_cast<std::size_t>(record.wanted++)] = step;
}

const RunPlanner::Walk* RunPlanner::Latest(const Checkpoints& record, int step) {
    const Walk* found = nullptr;
    for (int c = 0; c < record.count && record.walks[static_cast<std::size_t>(c)].step <= step; ++c)
        found = &record.walks[static_cast<std::size_t>(c)];
    return found;
}

int RunPlanner::FirstPressStep(const RunPlan& plan) const {
    // The first step at which one of the plan's presses lands, as the steps test it.
    float first = 1e9f;
    for (float a : {plan.jumpAt, plan.secondJumpAt, plan.crouchAt})
        if (a >= 0.0f)
            first = std::min(first, a);
    if (first > 1e8f)
        return 1 << 30;
    const float dt = model.dt;
    int step = std::max(1, static_cast<int>(first / dt));
    while (step > 1 && static_cast<float>(step - 1) * dt >= first)
        --step;
    while (static_cast<float>(step) * dt < first)
        ++step;
    return step;
}

void RunPlanner::Near(float x, std::uint64_t& surfaces, std::uint64_t& surfaceBits, std::uint64_t& hazards,
                      float& from, float& to) const {
    const StepBoxes& p = _steps;
    surfaces = surfaceBits = hazards = 0;
    from = -1e30f;
    to = 1e30f;
    // The stretch ends where a body passed by comes near, or one gone through is left behind.
    const auto take = [&](const StepBoxes::Slot& b, int k, std::uint64_t& set) {
        if (x < b.nearFrom) {
            to = std::min(to, b.nearFrom);
        } else if (x > b.nearTo) {
            from = std::max(from, b.nearTo);
        } else {
            set |= std::uint64_t{1} << k;
            to = std::min(to, b.nearTo);
            from = std::max(from, b.nearFrom);
        }
    };
    for (int k = 0; k < p.surfaceCount; ++k) {
        take(p.surfaces[static_cast<std::size_t>(k)], k, surfaces);
        if ((surfaces >> k) & 1u)
            surfaceBits |= p.surfaces[static_cast<std::size_t>(k)].bit;
    }
    for (int k = 0; k < p.hazardCount; ++k)
        take(p.hazards[static_cast<std::size_t>(k)], k, hazards);
}

PlanOutcome RunPlanner::PlayFrom(const TrackSensor& world, const Origin& origin, Walk& w, const RunPlan& plan,
                                 bool followUps, float horizonBase, Checkpoints* record) const {
    return origin.stillWorld && shortcuts
               ? Play<true>(world, origin, w, plan, followUps, horizonBase, record)
               : Play<false>(world, origin, w, plan, followUps, horizonBase, record);
}

RunPlanner::Decision RunPlanner::Decide(const TrackSensor& world, const HeroSnapshot& start,
                                        float actionDelay, const RunPlan& hint) const {
    Decision d;
    Prepare(world);
    const float earliestLater = actionDelay + slack;
    // Against a wall, later looks just as good as now for ever: he acts at once.
    if (start.blocked)
        return DecideNow(world, start, actionDelay, d);
    if (!hint.empty() && (hint.jumpAt < 0.0f || hint.jumpAt >= earliestLater) &&
        (hint.crouchAt < 0.0f || hint.crouchAt >= earliestLater)) {
        const PlanOutcome o = Run(world, start, hint, true, horizon);
        d.simulated = 1;
        if (o.end == PlanOutcome::End::Safe && o.clearance >= robustClearance) {
            d.outcome = o;
            d.plan = hint;
            return d;
        }
    }
    // The plans that start later go as the plain run goes until their first press: it keeps its
    // walk at the steps before those presses, and they are played on from there.
    const Origin origin = OriginOf(world, start);
    Checkpoints& walks = _planWalks;
    walks.wanted = walks.count = 0;
    if (shortcuts) {
        for (float delay : kLaterDelays)
            Want(walks,
                 FirstPressStep(RunPlan{actionDelay + std::max(slack, delay), -1.0f, -1.0f, 0.0f}) - 1);
        std::sort(walks.steps.begin(), walks.steps.begin() + walks.wanted);
    }
    Walk walk = origin.walk;
    const PlanOutcome run =
        PlayFrom(world, origin, walk, RunPlan{}, true, horizon, shortcuts ? &walks : nullptr);
    d.simulated += 1;
    d.outcome = run;
    if (run.end == PlanOutcome::End::Safe && run.clearance >= robustClearance)
        return d;
    std::array<RunPlan, 24> plans{};
    // Crouching helps only against something in the way.
    const bool crouches =
        run.end == PlanOutcome::End::Hit || (run.end == PlanOutcome::End::Safe && run.hazardClose);
    // Can it still wait? Then what it sees next frame decides better. A plan that stays clear
    // when started a little later, or much later, means there is no need to act yet.
    float bestLater = run.value;
    for (float delay : kLaterDelays) {
        // Far-off starts only need a rough look: is there any way through from there?
        const int later =
            Candidates(start, actionDelay + std::max(slack, delay), crouches, plans, delay >= 0.3f);
        for (int i = 0; i < later; ++i) {
            const RunPlan& plan = plans[static_cast<std::size_t>(i)];
            const Walk* from = Latest(walks, FirstPressStep(plan) - 1);
            walk = from != nullptr ? *from : origin.walk;
            const PlanOutcome o = PlayFrom(world, origin, walk, plan, true, horizon, nullptr);
            ++d.simulated;
            bestLater = std::max(bestLater, o.value);
            if (o.end == PlanOutcome::End::Safe && o.clearance >= robustClearance) {
                d.outcome = o;
                d.plan = plans[static_cast<std::size_t>(i)];
                return d;
            }
        }
    }
    const Decision best = DecideNow(world, start, actionDelay, d, crouches);
    // Act now only if that does better than anything left for later. With no clear way through
    // anyway, a trouble that is still far off is left for later: what lies beyond what it sees,
    // or what is still moving into place, may yet open one.
    d = best;
    const bool nowSafe = d.outcome.end == PlanOutcome::End::Safe;
    d.wait = !(d.outcome.value > bestLater + 1e-3f) || (!nowSafe && run.survived >= kStillFarOff);
    if (d.wait)
        d.plan = RunPlan{}; // no plan to wait for in particular
    return d;
}

RunPlanner::Decision RunPlanner::DecideNow(const TrackSensor& world, const HeroSnapshot& start,
                                           float actionDelay, Decision d, bool crouches) const {
    std::array<RunPlan, 24> plans{};
    float bestNow = -1.0f;
    const int now = Candidates(start, actionDelay, crouches, plans);
    for (int i = 0; i < now; ++i) {
        const PlanOutcome o = Run(world, start, plans[static_cast<std::size_t>(i)], true, horizon);
        ++d.simulated;
        if (o.value > bestNow) {
            bestNow = o.value;
            d.plan = plans[static_cast<std::size_t>(i)];
            d.outcome = o;
        }
    }
    d.wait = bestNow < 0.0f;
    return d;
}
