#pragma once

#include "engine/core/Result.h"
#include "game/world/DifficultyInfo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The difficulty table: the steps in the order the run applies them. Designer data
/// (assets/data/difficulty.json).
class DifficultyInfoHolder {
public:
    std::vector<DifficultyInfo> difficultyInfos;

    /// The speeds a run can be played at (the pattern checker's limit too).
    static constexpr float MIN_SPEED_MULTIPLIER = 0.1f;
    static constexpr float MAX_SPEED_MULTIPLIER = 10.0f;

    /// The step at index (from 0), or none past the end.
    std::optional<DifficultyInfo> GetInfo(int index) const;

    /// Reads and checks a table: a list of steps with pattern difficulties 0..2 and speed
    /// multipliers from MIN_SPEED_MULTIPLIER to MAX_SPEED_MULTIPLIER that ends with a final step
    /// (maximum score 0 or less), with the maximum scores rising until then. Unknown keys are
    /// refused. An error names the source, the step and the field.
    static engine::Result<DifficultyInfoHolder> Parse(std::string_view text, const std::string& source);
    /// Loads assets/<relativePath> (by default data/difficulty.json).
    static engine::Result<DifficultyInfoHolder>
    Load(const std::string& relativePath = "data/difficulty.json");

    template <class V> void VisitFields(V& v) { v("difficultyInfos", difficultyInfos); }
};
