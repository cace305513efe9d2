#pragma once

#include "engine/core/Result.h"
#include "game/world/PatternTemplate.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class PatternPrefabsFactory;

/// Every pattern of the track, read from the pattern files (one JSON file per pattern, format in
/// docs/patterns.md) and sorted into the lists the track draws from. Reading is strict: a
/// malformed file, an unknown field or value, or a set of patterns the track cannot run with is
/// an error naming the file, the entry and the field, and no library is made.
class PatternLibrary {
public:
    std::shared_ptr<const PatternPrefabsFactory> factory;
    /// Every pattern, by file name.
    std::vector<PatternTemplateRef> patterns;
    PatternTemplateRef StartingPattern;
    PatternTemplateRef TutorialPattern;
    std::vector<PatternTemplateRef> EasyPatterns;
    std::vector<PatternTemplateRef> MediumPatterns;
    std::vector<PatternTemplateRef> HardPatterns;
    std::vector<PatternTemplateRef> RewardPatterns;

    /// Patterns in a pool of a difficulty (0 easy, 1 medium, 2 hard) a rotation must be able to
    /// draw from: five distinct ones per rotation.
    static constexpr int MIN_POOL_PATTERNS = 5;

    /// One pattern file's text; source names it in messages ("patterns/easy_bins.json").
    static engine::Result<std::shared_ptr<PatternTemplate>>
    Parse(std::string_view text, const std::string& source,
          std::shared_ptr<const PatternPrefabsFactory> factory);
    /// Every *.json file of a folder, in name order; shownAs is the folder as messages name it.
    static engine::Result<PatternLibrary> LoadDirectory(const std::filesystem::path& dir,
                                                        const std::string& shownAs,
                                                        std::shared_ptr<const PatternPrefabsFactory> factory);
    /// assets/patterns.
    static engine::Result<PatternLibrary> Load(std::shared_ptr<const PatternPrefabsFactory> factory);

    PatternTemplateRef Find(std::string_view name) const;
    /// The widest pattern's PatternSizeX.
    float MaxPatternWidth() const;
};
