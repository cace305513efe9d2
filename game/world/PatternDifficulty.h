#pragma once

#include <optional>
#include <string_view>

/// How hard a pattern is; the track draws its patterns from the pool of the current difficulty
/// and puts a reward pattern into every rotation.
enum class PatternDifficulty : int {
    Easy = 0,
    Medium = 1,
    Hard = 2,
    MediumEasy = 3,
    Reward = 4,
};

/// The difficulty's name ("Easy", ...), as pattern files and reports write it.
std::string_view PatternDifficultyName(PatternDifficulty difficulty);
/// The difficulty of a name, or none for an unknown one.
std::optional<PatternDifficulty> PatternDifficultyFromName(std::string_view name);
