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

#include <algorithm>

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

void PlatformsController::RunStart() {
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
    engine::GameObject* go = pattern->Instantiate(PatternsHolder.get());
    Pattern* instance = go != nullptr ? go->GetComponent<Pattern>() : nullptr;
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
    if (!_existingPatterns.empty() && SpawnPoint &&
        _existingPatterns.back()->PositionX() <= SpawnPoint->transform().position().x)
        SpawnRandomPatern();
    if (!_existingPatterns.empty() && DestroyTrigger &&
        _existingPatterns.front()->PositionX() < DestroyTrigger->position().x) {
        engine::Object::Destroy(&_existingPatterns.front()->gameObject());
        _existingPatterns.erase(_existingPatterns.begin());
    }
}
