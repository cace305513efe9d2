#pragma once

/// One step of the difficulty table: up to which score it lasts, which pattern difficulty the
/// track draws from, and the global time scale while it lasts.
class DifficultyInfo {
public:
    DifficultyInfo() = default;
    DifficultyInfo(int maxScore, int maxDifficulty, float speedMultiplier)
        : _maxScore(maxScore), _maxDifficulty(maxDifficulty), _speedMultiplier(speedMultiplier) {}

    /// The score at which the next step starts; 0 or less marks the final step.
    int GetScore() const { return _maxScore; }
    /// 0 easy, 1 medium, 2 hard.
    int GetDifficulty() const { return _maxDifficulty; }
    float GetSpeedMultiplier() const { return _speedMultiplier; }

    template <class V> void VisitFields(V& v) {
        v("_maxScore", _maxScore);
        v("_maxDifficulty", _maxDifficulty);
        v("_speedMultiplier", _speedMultiplier);
    }

private:
    int _maxScore = 0;
    int _maxDifficulty = 0;
    float _speedMultiplier = 1.0f;
};
