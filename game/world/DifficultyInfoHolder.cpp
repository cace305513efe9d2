/*
 * Reads the difficulty table from a JSON asset and refuses one that a run could not use. Load
 * fetches the text and passes it to Parse, which checks the steps in order and stops at the first
 * error. An accepted table has rising score limits and ends with exactly one final step.
 */
#include "game/world/DifficultyInfoHolder.h"

#include "engine/io/AssetFile.h"
#include "engine/io/JsonUtility.h"

#include <fstream>
#include <sstream>

namespace {
// A stream prints 1.5 as "1.5", where std::to_string would give "1.500000".
std::string Number(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}
} // namespace

std::optional<DifficultyInfo> DifficultyInfoHolder::GetInfo(int index) const {
    // The sign is tested first, since a negative index cast to size_t would become a huge one.
    if (index < 0 || index >= static_cast<int>(difficultyInfos.size()))
        return std::nullopt;
    return difficultyInfos[static_cast<std::size_t>(index)];
}

engine::Result<DifficultyInfoHolder> DifficultyInfoHolder::Parse(std::string_view text,
                                                                 const std::string& source) {
    using R = engine::Result<DifficultyInfoHolder>;
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return R::Fail(source + ": the file is empty");
    auto read = engine::JsonUtility::FromJsonStrict<DifficultyInfoHolder>(text);
    if (!read.ok())
        return R::Fail(source + ": " + read.error());
    const auto& steps = read.value().difficultyInfos;
    if (steps.empty())
        return R::Fail(source + ": \"difficultyInfos\" has no steps");
    int previousMax = 0;
    // The speed test below is a negated range, so NaN, which fails both comparisons, is refused
    // too.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const DifficultyInfo& s = steps[i];
        const std::string where = source + ": step " + std::to_string(i);
        if (s.GetDifficulty() < 0 || s.GetDifficulty() > 2)
            return R::Fail(where + ": _maxDifficulty must be 0, 1 or 2, not " +
                           std::to_string(s.GetDifficulty()));
        // Beyond these a run cannot be played: the hero covers more track per frame than the
        // track builds ahead (and a huge scale once stalled the frame loop).
        if (!(s.GetSpeedMultiplier() >= MIN_SPEED_MULTIPLIER &&
              s.GetSpeedMultiplier() <= MAX_SPEED_MULTIPLIER))
            return R::Fail(where + ": _speedMultiplier must be from " + Number(MIN_SPEED_MULTIPLIER) +
                           " to " + Number(MAX_SPEED_MULTIPLIER) + ", not " + Number(s.GetSpeedMultiplier()));
        const bool final = s.GetScore() <= 0;
        if (final && i + 1 != steps.size())
            return R::Fail(where + ": a final step (_maxScore 0 or less) must be the last");
        // Limits of 100, 300, 0 pass; 100, 100, 0 fail at step 1, as that step could never be in
        // force.
        if (!final && s.GetScore() <= previousMax)
            return R::Fail(where + ": _maxScore " + std::to_string(s.GetScore()) +
                           " must be above the step before");
        if (!final)
            previousMax = s.GetScore();
    }
    if (steps.back().GetScore() > 0)
        return R::Fail(source + ": the last step must be final (_maxScore 0 or less)");
    return read;
}

engine::Result<DifficultyInfoHolder> DifficultyInfoHolder::Load(const std::string& relativePath) {
    engine::Result<std::string> text = engine::ReadAssetText(relativePath);
    if (!text.ok())
        return engine::Result<DifficultyInfoHolder>::Fail(text.error());
    // The path doubles as the source name, so error messages tell which asset is wrong.
    return Parse(text.value(), relativePath);
}
