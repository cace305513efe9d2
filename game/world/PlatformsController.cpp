#include "game/world/PlatformsController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/WallClock.h"
#include "game/player/ProgressManager.h"
#include "game/run/GameController.h"
#include "game/world/DifficultyInfo.h"
#include "game/world/Pattern.h"
#include "game/world/SpawnController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>

namespace {

/// Where the first random pattern goes, right of the starting pattern at 0.
constexpr float kFirstPatternX = 18.5f;

} // namespace

void PlatformsController::Awake() {
    if (!_gameInfo)
        _gameInfo = GameController::GetInstance();
    if (_gameInfo) {
        _gameInfo->NewRunInfo.Add(this, &PlatformsController::DifficultiChanged);
        _subscribed = true;
    }
}

void PlatformsController::OnDestroy() {
    if (_subscribed && _gameInfo)
        _gameInfo->NewRunInfo.Remove(this, &PlatformsController::DifficultiChanged);
}

void PlatformsController::DifficultiChanged(const DifficultyInfo& info) {
    const int d = info.GetDifficulty();
    if (d == _maxDifficulty && _gameStarted)
        return;
    _maxDifficulty = d;
    _usedPatterns.clear();
    switch (d) {
    case 2:
        _currentPatterns = HardPatterns;
        break;
    case 1:
        _currentPatterns = MediumPatterns;
        break;
    case 0:
        _currentPatterns = EasyPatterns;
        break;
    default:
        _currentPatterns.clear();
        engine::Log::Error("[PlatformsController] difficulty step names pattern difficulty " +
                           std::to_string(d) + "; only 0, 1 and 2 have pools");
        break;
    }
    if (!_gameStarted) {
        _existingPatterns.clear();
        RunStart();
        _gameStarted = true;
    }
}

PatternTemplateRef PlatformsController::Pick(const std::vector<PatternTemplateRef>& from) {
    if (from.empty())
        return nullptr;
    return from[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(from.size())))];
}

int PlatformsController::PatternsAtOnce() const {
    // A pattern is appended when the last one reaches the build-ahead mark and cleared once it
    // passes the clear-behind mark, so the track holds the patterns that fit between the two
    // marks, plus the one being cleared and the one just appended.
    float shortest = 0.0f;
    for (const PatternTemplateRef& t : _toPrepare)
        if (t->PatternSizeX > 0.0f && (shortest == 0.0f || t->PatternSizeX < shortest))
            shortest = t->PatternSizeX;
    if (!SpawnPoint || !DestroyTrigger || shortest <= 0.0f)
        return kPatternsAtOnceWithoutMarks;
    const float span = SpawnPoint->transform().position().x - DestroyTrigger->position().x;
    return 2 + static_cast<int>(std::ceil(std::max(span, 0.0f) / shortest));
}

void PlatformsController::ReservePickUps() const {
    SpawnController* spawner = SpawnController::GetInstance();
    if (spawner == nullptr)
        return;
    // Per pick-up template, how many copies each pattern may ask for: a spawn point asking for a
    // random kind may get any of its templates, and a template may serve several kinds. Taken
    // pick-ups stay with their pattern until it is cleared, so the track may need, at once, the
    // sum of the richest patterns that are on it together, each template up to kCopies times.
    std::map<const engine::Prefab*, std::vector<int>> needs;
    std::map<const engine::Prefab*, int> count;
    std::vector<const engine::Prefab*> prefabs;
    const auto add = [&](const PatternTemplate::SpawnPointPart& s) {
        prefabs.clear();
        spawner->PrefabsFor(s.info.WhatToSpawn, prefabs);
        for (const engine::Prefab* p : prefabs)
            ++count[p];
    };
    for (const PatternTemplateRef& t : _toPrepare) {
        count.clear();
        for (const auto* points : {&t->spawnPoints, &t->lateSpawnPoints})
            for (const PatternTemplate::SpawnPointPart& s : *points)
                add(s);
        for (const PatternTemplate::PlatformPart& p : t->platforms)
            for (const PatternTemplate::SpawnPointPart& s : p.spawnPoints)
                add(s);
        // The same template may be on the track twice (see kCopies).
        for (const auto& [prefab, n] : count)
            needs[prefab].insert(needs[prefab].end(), kCopies, n);
    }
    const std::size_t atOnce = static_cast<std::size_t>(PatternsAtOnce());
    for (auto& [prefab, n] : needs) {
        std::sort(n.begin(), n.end(), std::greater<>());
        n.resize(std::min(n.size(), atOnce));
        spawner->Reserve(*prefab, std::accumulate(n.begin(), n.end(), 0));
    }
}

void PlatformsController::RunStart() {
    _toPrepare.clear();
    _prepared = 0;
    for (const auto* list : {&EasyPatterns, &MediumPatterns, &HardPatterns, &RewardPatterns, &TestPatterns})
        for (const PatternTemplateRef& t : *list)
            if (t && std::find(_toPrepare.begin(), _toPrepare.end(), t) == _toPrepare.end())
                _toPrepare.push_back(t);
    // A pool and a rotation never hold more templates than the run has: switching pools and
    // ending rotations reuse this room.
    _currentPatterns.reserve(_toPrepare.size());
    _usedPatterns.reserve(_toPrepare.size());
    ReservePickUps();
    if (StartingPattern)
        SpawnPatern(StartingPattern, 0.0f, false);
    // The first random pattern is neither taken from the pool nor counted in the rotation.
    const PatternTemplateRef first = Pick(UseTestPatterns ? TestPatterns : _currentPatterns);
    float x = kFirstPatternX;
    if (TutorialPattern &&
        Player::ProgressManager::playerData().TutorialState != ZorvGames::InnerPlayer::TutorialState::End) {
        SpawnPatern(TutorialPattern, kFirstPatternX, true);
        x = kFirstPatternX + TutorialPattern->PatternSizeX;
    }
    if (first)
        SpawnPatern(first, x, true);
    SpawnRandomPatern();
}

void PlatformsController::SpawnPatern(const PatternTemplateRef& pattern, float x, bool needSpawnPickUp) {
    Pattern* instance = _pool.Take(*pattern, PatternsHolder.get());
    if (instance == nullptr) {
        engine::Log::Error("[PlatformsController] " + pattern->file + " made no pattern");
        return;
    }
    instance->SpawnPattern(x, needSpawnPickUp);
    _existingPatterns.emplace_back(instance);
    _placed[static_cast<std::size_t>(std::clamp(static_cast<int>(pattern->Difficulty), 0, 4))] += 1;
}

void PlatformsController::SpawnRandomPatern() {
    // The wall clock's milliseconds seed every pick.
    const std::int64_t ms = (engine::WallClock::UtcNowTicks() / 10'000) % 1000;
    engine::Random::InitState(static_cast<std::uint32_t>(ms < 0 ? ms + 1000 : ms));
    PatternTemplateRef chosen;
    if (static_cast<int>(_usedPatterns.size()) == _rewardPatternIndex - 1) {
        engine::Log::Info("Spawned Reward Pattern");
        chosen = Pick(RewardPatterns);
    } else if (UseTestPatterns) {
        chosen = Pick(TestPatterns);
    } else {
        chosen = Pick(_currentPatterns);
        if (chosen)
            _currentPatterns.erase(std::find(_currentPatterns.begin(), _currentPatterns.end(), chosen));
    }
    if (!chosen) {
        engine::Log::Error("[PlatformsController] no pattern left to place (difficulty " +
                           std::to_string(_maxDifficulty) + ")");
        return;
    }
    _usedPatterns.push_back(chosen);
    const Pattern* last = _existingPatterns.empty() ? nullptr : _existingPatterns.back().get();
    const float x = last != nullptr ? last->PositionX() + last->GetPatternSize() : 0.0f;
    SpawnPatern(chosen, x, true);
    if (_patternsRotation != 0 && !UseTestPatterns &&
        static_cast<int>(_usedPatterns.size()) == _patternsRotation) {
        for (const PatternTemplateRef& used : _usedPatterns)
            if (used->Difficulty != PatternDifficulty::Reward)
                _currentPatterns.push_back(used);
        _usedPatterns.clear();
    }
}

void PlatformsController::Update() {
    if (!_gameStarted)
        return;
    // Instances destroyed by something else are forgotten.
    std::erase_if(_existingPatterns, [](const engine::Ref<Pattern>& p) { return !p; });
    bool changed = false;
    if (!_existingPatterns.empty() && SpawnPoint &&
        _existingPatterns.back()->PositionX() <= SpawnPoint->transform().position().x) {
        SpawnRandomPatern();
        changed = true;
    }
    if (!_existingPatterns.empty() && DestroyTrigger &&
        _existingPatterns.front()->PositionX() < DestroyTrigger->position().x) {
        _pool.Give(*_existingPatterns.front());
        _existingPatterns.erase(_existingPatterns.begin());
        changed = true;
    }
    // The pool gets copies of every template early in the run, one a frame and not in a frame
    // that already placed or cleared one, so that placing a pattern later builds nothing.
    while (!changed && _prepared < kCopies * _toPrepare.size()) {
        const std::size_t i = _prepared++;
        changed = _pool.Prepare(*_toPrepare[i % _toPrepare.size()], PatternsHolder.get(),
                                1 + static_cast<int>(i / _toPrepare.size()));
    }
}
