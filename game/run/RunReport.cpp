/*
 * Collects a run's figures and hands them to the report under the name "run". Start takes the
 * baselines, subscribes to the hero's death and registers the provider, a lambda that builds the
 * JSON from the counters here and from the live game objects when it is called. Update follows
 * distance, hits and the start time by comparing each frame with what was kept before; CountDeath
 * adds the deaths. OnDestroy undoes both registrations, which hold a pointer to this object.
 */
#include "game/run/RunReport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/autopilot/Autopilot.h"
#include "game/character/CharacterState.h"
#include "game/character/CrouchColliderChecker.h"
#include "game/character/PlayerMagnetController.h"
#include "game/character/ShieldController.h"
#include "game/pickups/Picker.h"
#include "game/run/BoostSlider.h"
#include "game/run/GameController.h"
#include "game/world/Pattern.h"
#include "game/world/PatternDifficulty.h"
#include "game/world/PlatformsController.h"
#include "game/world/SpawnController.h"

#include <algorithm>
#include <string>

void RunReport::Start() {
    if (CharacterState* hero = CharacterState::Instance()) {
        // Both start at the hero's x, so the distance begins at 0 wherever he stands in the world.
        _startX = _farthestX = hero->transform().position().x;
        hero->PlayerDead.Add(this, &RunReport::CountDeath);
        _subscribed = true;
        // Shield and hit points are read now so that the first Update compares with the real
        // starting values.
        _shielded = hero->HasShield();
    }
    if (GameController* gc = GameController::GetInstance())
        _lastHp = gc->GetCurrentHp();
    engine::Report::SetProvider("run", [this] {
        engine::Json run = engine::Json::object();
        run["distance"] = _farthestX - _startX;
        run["deaths"] = _deaths;
        run["hitsTaken"] = _hits;
        // The figures of an absent object are left out of the report rather than written as zeros.
        if (GameController* gc = GameController::GetInstance()) {
            run["score"] = gc->currentScore();
            run["coins"] = gc->currentCoins();
            run["hitPoints"] = gc->GetCurrentHp();
            // Indexes 0 and 1 both give step 0; index 4 gives step 3.
            run["difficultyStep"] = std::max(0, gc->difficultyIndex() - 1);
            run["started"] = gc->IsGameStarted();
        }
        if (const auto* track = engine::GameObject::FindObjectOfType<PlatformsController>()) {
            engine::Json placed = engine::Json::object();
            int total = 0;
            for (int d = 0; d < 5; ++d) {
                const int n = track->placedByDifficulty()[static_cast<std::size_t>(d)];
                placed[std::string(PatternDifficultyName(static_cast<PatternDifficulty>(d)))] = n;
                total += n;
            }
            run["patternsPlaced"] = placed;
            run["patternsPlacedTotal"] = total;
            run["rewardsPlaced"] =
                track->placedByDifficulty()[static_cast<std::size_t>(PatternDifficulty::Reward)];
        }
        if (const SpawnController* spawner = SpawnController::GetInstance()) {
            engine::Json pickUps = engine::Json::object();
            pickUps["spawned"] = spawner->spawnedCount();
            if (const auto* picker = engine::GameObject::FindObjectOfType<Picker>(true)) {
                pickUps["takenByPicker"] = picker->takenCount();
                pickUps["refusedByPicker"] = picker->refusedCount();
            }
            if (const auto* upper = engine::GameObject::FindObjectOfType<CrouchColliderChecker>(true))
                pickUps["takenByUpperBody"] = upper->pickUpsTaken();
            run["pickUps"] = pickUps;
        }
        // Magnets and shields taken, and how many ran their whole course, and boosts started; the picker's
        // refusals above are all magnets and shields turned down.
        engine::Json powerUps = engine::Json::object();
        if (const auto* magnet = engine::GameObject::FindObjectOfType<PlayerMagnetController>(true)) {
            powerUps["magnetsTaken"] = magnet->turnedOnCount();
            powerUps["magnetsRanOut"] = magnet->ranOutCount();
        }
        if (const auto* shield = engine::GameObject::FindObjectOfType<ShieldController>(true)) {
            powerUps["shieldsTaken"] = shield->switchedOnCount();
            powerUps["shieldsRanOut"] = shield->ranOutCount();
        }
        if (const auto* meter = engine::GameObject::FindObjectOfType<BoostSlider>(true))
            powerUps["boostsStarted"] = meter->boostsStarted();
        run["powerUps"] = powerUps;
        if (const Autopilot* pilot = Autopilot::Instance()) {
            const Autopilot::Stats& s = pilot->stats();
            engine::Json a = engine::Json::object();
            a["jumps"] = s.jumps;
            a["airJumps"] = s.airJumps;
            a["crouches"] = s.crouches;
            a["continues"] = s.continues;
            a["planningFrames"] = s.planningFrames;
            a["mostPlansInAFrame"] = s.mostPlansInAFrame;
            run["autopilot"] = a;
        }
        engine::Json places = engine::Json::array();
        for (const DeathPlace& d : _deathPlaces)
            places.push_back({{"x", d.x},
                              {"pattern", d.pattern},
                              {"inPattern", d.inPattern},
                              {"seconds", d.seconds},
                              {"score", d.score},
                              {"difficultyStep", d.step}});
        run["deathPlaces"] = places;
        // 1000 world units count as a kilometre: 3 deaths over 1500 units give 2 per km. With no
        // distance covered the rate is 0, which avoids dividing by zero.
        const float km = (_farthestX - _startX) / 1000.0f;
        run["deathsPerKm"] = km > 0.0f ? static_cast<double>(_deaths) / km : 0.0;
        return run;
    });
}

void RunReport::CountDeath() {
    ++_deaths;
    CharacterState* hero = CharacterState::Instance();
    const auto* track = engine::GameObject::FindObjectOfType<PlatformsController>();
    // The count above has already risen, so deaths past the first 20 are counted but leave no
    // place.
    if (hero == nullptr || _deathPlaces.size() >= kKeptDeaths)
        return;
    // He is still where he fell out of the world.
    DeathPlace d;
    d.x = hero->transform().position().x;
    // _startedAt is -1 until Update sees the game started; a death before that keeps 0 seconds.
    if (_startedAt >= 0.0)
        d.seconds = static_cast<float>(engine::Time::unscaledTime() - _startedAt);
    if (GameController* gc = GameController::GetInstance()) {
        d.score = gc->currentScore();
        d.step = std::max(0, gc->difficultyIndex() - 1);
    }
    // A pattern owns its left edge but not its right, so two that meet never both match: with one
    // from 100 to 120, x = 112.5 gives 12.5 in it, while x = 120 belongs to the next. Outside them
    // all, the name stays empty.
    if (track != nullptr)
        for (const auto& p : track->existingPatterns())
            if (p && d.x >= p->PositionX() && d.x < p->PositionX() + p->PatternSizeX) {
                d.pattern = p->gameObject().name();
                d.inPattern = d.x - p->PositionX();
            }
    _deathPlaces.push_back(std::move(d));
}

void RunReport::Update() {
    CharacterState* hero = CharacterState::Instance();
    // Only a living hero moves the mark, and max keeps it from going back.
    if (hero != nullptr && !hero->IsDead())
        _farthestX = std::max(_farthestX, hero->transform().position().x);
    // A hit costs a hit point, or the shield.
    if (GameController* gc = GameController::GetInstance()) {
        if (_startedAt < 0.0 && gc->IsGameStarted())
            _startedAt = engine::Time::unscaledTime();
        const float hp = gc->GetCurrentHp();
        // Adding 0.5 before the cast rounds to the nearest whole hit: a drop from 3 to 2 gives
        // 1.5, cut to 1. A gain is not counted but still becomes the new _lastHp, so later losses
        // are measured from it.
        if (hp < _lastHp)
            _hits += static_cast<int>(_lastHp - hp + 0.5f);
        _lastHp = hp;
    }
    if (hero != nullptr) {
        const bool shielded = hero->HasShield();
        // Counts the frame in which the shield goes, not the frames after it.
        if (_shielded && !shielded && !hero->Boosted() && !hero->CanBeHitted())
            ++_hits; // lost to a hit (a shield that runs out leaves him hittable)
        _shielded = shielded;
    }
}

void RunReport::OnDestroy() {
    engine::Report::RemoveProvider("run");
    // Set only if Start found the hero, so a subscription that was never made is not removed.
    if (_subscribed)
        if (CharacterState* hero = CharacterState::Instance())
            hero->PlayerDead.Remove(this, &RunReport::CountDeath);
}
