#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/PatternDifficulty.h"
#include "game/world/PatternPool.h"
#include "game/world/PatternTemplate.h"

#include <array>
#include <vector>

namespace engine {
class GameObject;
class Transform;
} // namespace engine

class DifficultyInfo;
class GameController;
class Pattern;

/// Keeps the track filled ahead of the camera and cleared behind it. Each next pattern is drawn
/// at random from the pool of the current difficulty, never twice in a rotation of six, with a
/// reward pattern fourth in every rotation; a difficulty step to another pattern difficulty
/// restarts the rotation with that difficulty's pool.
class PlatformsController final : public engine::Component {
public:
    // Set in the scene.
    /// The build-ahead mark: a pattern is appended when the last one's position reaches it.
    engine::Ref<engine::GameObject> SpawnPoint;
    /// The clear-behind mark.
    engine::Ref<engine::Transform> DestroyTrigger;
    /// Parent of every pattern instance.
    engine::Ref<engine::Transform> PatternsHolder;
    /// A test setting: ordinary picks come from TestPatterns and rotations never reset.
    bool UseTestPatterns = false;
    std::vector<PatternTemplateRef> TestPatterns;
    /// Settings without behaviour.
    bool NeedRestriction = false;
    int _maxUniquePatterns = 0;
    std::vector<PatternTemplateRef> EasyPatterns;
    std::vector<PatternTemplateRef> MediumPatterns;
    std::vector<PatternTemplateRef> HardPatterns;
    std::vector<PatternTemplateRef> RewardPatterns;
    PatternTemplateRef StartingPattern;
    PatternTemplateRef TutorialPattern;
    /// The run controller whose NewRunInfo it follows (else the current one when created).
    engine::Ref<GameController> _gameInfo;

    int _patternsRotation = 6;
    /// 1-based place of the reward pattern in a rotation.
    int _rewardPatternIndex = 4;

    /// Listener of the run controller's NewRunInfo: switches the pool when the pattern
    /// difficulty changes, and builds the start of the track the first time.
    void DifficultiChanged(const DifficultyInfo& info);

    const std::vector<PatternTemplateRef>& currentPatterns() const { return _currentPatterns; }
    const std::vector<PatternTemplateRef>& usedPatterns() const { return _usedPatterns; }
    const std::vector<engine::Ref<Pattern>>& existingPatterns() const { return _existingPatterns; }
    bool gameStarted() const { return _gameStarted; }
    int maxDifficulty() const { return _maxDifficulty; }
    /// Patterns placed so far in this run, by PatternDifficulty (Easy .. Reward).
    const std::array<int, 5>& placedByDifficulty() const { return _placed; }
    /// Where cleared patterns wait to be placed again.
    const PatternPool& pool() const { return _pool; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RunStart();
    /// Asks the spawner to keep ready the pick-ups the templates to prepare ask for.
    void ReservePickUps() const;
    /// The most patterns the track can hold at once, from the distance between its marks and
    /// the shortest template.
    int PatternsAtOnce() const;
    static constexpr int kPatternsAtOnceWithoutMarks = 3;
    /// Copies of every template kept ready: a new rotation or difficulty may pick a template whose
    /// last copy is still in view.
    static constexpr int kCopies = 2;
    void SpawnPatern(const PatternTemplateRef& pattern, float x, bool needSpawnPickUp);
    void SpawnRandomPatern();
    static PatternTemplateRef Pick(const std::vector<PatternTemplateRef>& from);

    std::vector<PatternTemplateRef> _currentPatterns;
    std::vector<PatternTemplateRef> _usedPatterns;
    std::vector<engine::Ref<Pattern>> _existingPatterns;
    /// Every template the run may place, built one a frame into the pool in the run's first
    /// frames (see Update).
    std::vector<PatternTemplateRef> _toPrepare;
    std::size_t _prepared = 0;
    bool _gameStarted = false;
    int _maxDifficulty = 0;
    bool _subscribed = false;
    std::array<int, 5> _placed{};
    PatternPool _pool;
};
