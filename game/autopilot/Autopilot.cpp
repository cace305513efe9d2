#include "game/autopilot/Autopilot.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/character/CharacterState.h"
#include "game/character/GroundColliderChecker.h"
#include "game/run/GameController.h"
#include "game/run/UIController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::vector<AutopilotProfile>& AutopilotProfile::All() {
    // People: a press lands 180 or 300 ms after the moment it was needed by the look of things,
    // spread by a fifth of that, and one press in a hundred (or fifty) is never made.
    static const std::vector<AutopilotProfile> all = {
        {"reference", 0.0f, 0.0f, 0.0f},
        {"human180", 0.18f, 0.036f, 0.01f},
        {"human300", 0.30f, 0.06f, 0.02f},
    };
    return all;
}

const AutopilotProfile* AutopilotProfile::Find(std::string_view name) {
    for (const AutopilotProfile& p : All())
        if (p.name == name)
            return &p;
    return nullptr;
}

void Autopilot::Awake() { _instance = this; }

void Autopilot::TakeRunSettings() {
    profile = runSettings.profile;
    blindFor = runSettings.blindFor;
    blindEvery = runSettings.blindEvery;
    quitAtDeath = runSettings.quitAtDeath;
    // Its own generator, seeded from the run's: the track the run lays stays the reference's.
    _rng.seed(engine::Random::NextUInt());
}

bool Autopilot::LookingAway(double now) const {
    if (blind)
        return true;
    return blindEvery > 0.0f && std::fmod(now, static_cast<double>(blindEvery)) < blindFor;
}

void Autopilot::Start() {
    _hero = CharacterState::Instance();
    if (_hero)
        _hero->PlayerDead.Add(this, &Autopilot::OnPlayerDead);
}

void Autopilot::OnDisable() { ReleaseAll(); }

void Autopilot::OnDestroy() {
    ReleaseAll();
    if (_hero)
        _hero->PlayerDead.Remove(this, &Autopilot::OnPlayerDead);
    if (_instance.get() == this)
        _instance.reset();
}

void Autopilot::ReleaseAll() {
    if (_jumpHeld)
        engine::Input::SetVirtualAction("Jump", false);
    if (_crouchHeld)
        engine::Input::SetVirtualAction("Crouch", false);
    _jumpHeld = _crouchHeld = false;
}

HeroSnapshot Autopilot::Snapshot(CharacterState& hero, float dt) {
    HeroSnapshot s;
    const engine::Vector3 p = hero.transform().position();
    s.x = p.x;
    s.y = p.y;
    if (hero._characterRb)
        s.vy = hero._characterRb->velocity().y;
    s.grounded = hero._groundChecker && hero._groundChecker->IsGrounded();
    s.jumpsLeft = hero.extraJumpsValue;
    s.crouching = hero.crouchPressed;
    s.sinceJump = static_cast<float>(engine::Time::time() - _lastJumpTime);
    s.sinceStandUp = static_cast<float>(engine::Time::time() - _lastStandUpTime);
    // Walking off an edge (airborne without a jump, both jumps still there) is remembered with
    // the height he left it at.
    if (s.grounded || s.jumpsLeft < 2)
        _walkedOffY = 1e9f;
    else if (_walkedOffY > 1e8f && _wasGrounded)
        _walkedOffY = s.y;
    _wasGrounded = s.grounded;
    s.walkedOffY = _walkedOffY;
    // What carries him: the speed of the object he hangs from.
    engine::Transform* parent = hero.transform().parent();
    if (parent != _carrier.get()) {
        _carrier = parent;
        _carrierVx = 0.0f;
        if (parent != nullptr)
            _carrierLast = parent->position();
    } else if (parent != nullptr && dt > 0.0f) {
        const engine::Vector3 now = parent->position();
        _carrierVx = (now.x - _carrierLast.x) / dt;
        _carrierLast = now;
    }
    s.carrierVx = parent != nullptr ? _carrierVx : 0.0f;
    // (Not always grounded: at a step his ground probe may start inside the higher block.)
    s.blocked = !hero.StopedMoving() && parent == nullptr && dt > 0.0f && std::fabs(s.vy) < 0.01f &&
                std::fabs(s.x - _lastSnapX) < 0.01f;
    _lastSnapX = s.x;
    return s;
}

void Autopilot::PressControls() {
    // A jump is a press of one frame: let go of last frame's.
    if (_jumpHeld) {
        engine::Input::SetVirtualAction("Jump", false);
        _jumpHeld = false;
    }
    _look.sensed = _look.planned = false;
    CharacterState* hero = _hero.get();
    GameController* gc = GameController::GetInstance();
    const double now = engine::Time::time();
    if (hero == nullptr || gc == nullptr || hero->IsDead() || !gc->IsGameStarted() || LookingAway(now)) {
        ReleaseAll();
        _pendingCount = 0;
        return;
    }
    if (_startedAt < 0.0)
        _startedAt = now;
    if (playSeconds > 0.0f && now - _startedAt > playSeconds)
        _gaveUp = true;
    const float dt = _lastTime < 0.0 ? 0.0f : static_cast<float>(now - _lastTime);
    _lastTime = now;
    const HeroSnapshot s = Snapshot(*hero, dt);
    if (_gaveUp) {
        ReleaseAll();
        // Left to himself he still hops up a wall he runs into: against the side of a raised
        // block he would run on the spot for good, and the run would never reach its end.
        if (s.blocked && hero->ControlsAccepted() && engine::Time::fixedStepCount() > _jumpStep + 1)
            Execute(PendingPress{}, s.grounded, now);
        return;
    }
    _sensor.Sense({s.x, s.y}, dt);
    _look.sensed = true;
    _look.heroPos = {s.x, s.y};
    _look.dt = dt;
    if (_crouchHeld) {
        if (now < _crouchUntil)
            return;
        engine::Input::SetVirtualAction("Crouch", false);
        _crouchHeld = false;
        _lastStandUpTime = now;
        return; // stand up first; what comes next is decided from there
    }
    if (!hero->ControlsAccepted())
        return; // the controls are refused until the camera follows (or a save)
    if (_pendingCount > 0) {
        // A person has decided and waits for the hand to follow.
        if (now >= _pending[0].at) {
            const PendingPress press = _pending[0];
            _pending[0] = _pending[1];
            --_pendingCount;
            if (!press.missed)
                Execute(press, s.grounded, now);
        }
        return;
    }
    // A jump takes effect at the next physics step: until it has, what the sensors say is stale,
    // and a second press would add its force in the same step (a jump of twice the height).
    if (engine::Time::fixedStepCount() <= _jumpStep + 1)
        return;

    HeroModel& m = _planner.model;
    m.runSpeed = hero->StopedMoving() ? 0.0f : gc->GetMoveSpeed(false);
    m.gravity = engine::Physics2D::gravity().y;
    m.dt = engine::Time::fixedDeltaTime();
    const float mass = hero->_characterRb ? hero->_characterRb->mass() : 1.0f;
    m.jumpAcceleration = hero->_jumpVelocity / std::max(mass, 0.01f);
    // A press now reaches the physics at the next frame's first step; a person's press only
    // after the reaction time (in game seconds: the game may run faster than real time).
    // A person aims a little early, by twice the spread of his timing, so that a late press
    // is rarely too late.
    const float reaction = (profile.reaction + 2.0f * profile.timingNoise) * engine::Time::timeScale();
    const float delay = std::max(m.dt, engine::Time::deltaTime()) + reaction;
    _planner.followUpDelay = reaction;
    // The plan that let it wait last frame, moved to now.
    RunPlan hint = _waitPlan.Delayed(static_cast<float>(_waitPlanTime - now));
    _look.planned = true;
    _look.snapshot = s;
    _look.actionDelay = delay;
    _look.hint = hint;
    const RunPlanner::Decision d = _planner.Decide(_sensor, s, delay, hint);
    _waitPlan = d.wait ? d.plan : RunPlan{};
    _waitPlanTime = now;
    if (d.simulated > 1)
        ++_stats.planningFrames;
    _stats.mostPlansInAFrame = std::max(_stats.mostPlansInAFrame, d.simulated);
    if (d.wait)
        return;
    const float soon = delay + 1e-4f;
    if (engine::Log::level() == engine::LogLevel::Debug) {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "[Autopilot] x %.2f y %.2f vy %.2f grounded %d jumps %d: jump %.2f then %.2f, crouch %.2f for "
            "%.2f; lasts %.2f s (%d plans)",
            s.x, s.y, s.vy, s.grounded ? 1 : 0, s.jumpsLeft, d.plan.jumpAt, d.plan.secondJumpAt,
            d.plan.crouchAt, d.plan.crouchFor, d.outcome.survived, d.simulated);
        engine::Log::Debug(line);
    }
    const bool crouch = d.plan.crouchAt >= 0.0f && d.plan.crouchAt <= soon;
    if (!crouch && !(d.plan.jumpAt >= 0.0f && d.plan.jumpAt <= soon))
        return;
    if (profile.reaction <= 0.0f && profile.timingNoise <= 0.0f && profile.missChance <= 0.0f) {
        Execute({crouch, false, now, d.plan.crouchFor}, s.grounded, now);
        return;
    }
    Schedule(d.plan, crouch, s.grounded, now);
}

void Autopilot::Schedule(const RunPlan& plan, bool crouch, bool grounded, double now) {
    const float scale = engine::Time::timeScale();
    std::normal_distribution<float> noise(0.0f, std::max(profile.timingNoise, 1e-6f));
    std::uniform_real_distribution<float> chance(0.0f, 1.0f);
    // The first press after the reaction time, give or take; the plan's next one keeps its
    // distance to it, a little less exactly.
    const double first = now + std::max(0.0f, profile.reaction + noise(_rng)) * scale;
    const float step = 2.0f * engine::Time::fixedDeltaTime();
    _pendingCount = 0;
    if (crouch) {
        const float hold = std::max(0.1f, plan.crouchFor + 0.5f * std::fabs(noise(_rng)) * scale);
        Queue({true, chance(_rng) < profile.missChance, first, hold});
        if (plan.jumpAt > plan.crouchAt)
            Queue({false, chance(_rng) < profile.missChance,
                   first + std::max(hold + step, plan.jumpAt - plan.crouchAt + 0.5f * noise(_rng) * scale),
                   0.0f});
    } else {
        Queue({false, chance(_rng) < profile.missChance, first, 0.0f});
        if (plan.secondJumpAt > plan.jumpAt)
            Queue({false, chance(_rng) < profile.missChance,
                   first + std::max(step, plan.secondJumpAt - plan.jumpAt + 0.5f * noise(_rng) * scale),
                   0.0f});
    }
    if (_pendingCount > 0 && _pending[0].at <= now) {
        const PendingPress press = _pending[0];
        _pending[0] = _pending[1];
        --_pendingCount;
        if (!press.missed)
            Execute(press, grounded, now);
    }
}

void Autopilot::Queue(PendingPress press) {
    if (_pendingCount < static_cast<int>(_pending.size()))
        _pending[static_cast<std::size_t>(_pendingCount++)] = press;
}

void Autopilot::Execute(const PendingPress& press, bool grounded, double now) {
    if (press.crouch) {
        engine::Input::SetVirtualAction("Crouch", true);
        _crouchHeld = true;
        _crouchUntil = now + press.crouchFor;
        ++_stats.crouches;
        return;
    }
    engine::Input::SetVirtualAction("Jump", true);
    _jumpHeld = true;
    _lastJumpTime = now;
    _jumpStep = engine::Time::fixedStepCount();
    ++_stats.jumps;
    if (!grounded)
        ++_stats.airJumps;
}

void Autopilot::OnPlayerDead() {
    ReleaseAll();
    _pendingCount = 0;
    if (quitAtDeath) {
        engine::Application::Quit(0);
        return;
    }
    if (continueAfterDeath)
        StartRoutine(ContinueRun());
}

engine::Routine Autopilot::ContinueRun() {
    co_await engine::WaitForSeconds{continueDelay};
    CharacterState* hero = _hero.get();
    if (hero == nullptr || !hero->IsDead())
        co_return;
    hero->SaveCharacter();
    ++_stats.continues;
    // The controls went off with the death; a continue brings them back.
    if (GameController* gc = GameController::GetInstance())
        if (gc->_uiController && gc->_uiController->Controls)
            gc->_uiController->Controls->SetActive(true);
}
