#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/world/PatternTemplate.h"

#include <memory>
#include <string>
#include <vector>

class PatternLibrary;

/// What the scene of one pattern checker case is built from.
struct PatternCheckCase {
    PatternTemplateRef pattern;
    std::shared_ptr<const PatternLibrary> library;
    float speed = 1.0f;
    /// Where the pattern starts; the lead-in runs up to it.
    float patternX = 4.0f;
};

/// The pattern checker (--check-patterns): runs every pattern file alone, behind a flat lead-in
/// and before a flat lead-out, at every speed multiplier of the difficulty table, played by the
/// autopilot, one scene per case. It prints one line per pattern and speed and quits with 1 when
/// any pattern could not be passed without a hit (or a fall), else with 0.
class PatternChecker final : public engine::Component {
public:
    /// Set by --check-patterns: the first scene is the checker.
    static inline bool requested = false;
    /// Only these patterns (by file name), and only these speeds; empty means all.
    static inline std::vector<std::string> onlyPatterns;
    static inline std::vector<float> onlySpeeds;

    using Case = PatternCheckCase;
    static const Case& CurrentCase() { return _case; }

    struct Result {
        std::string pattern;
        float speed = 1.0f;
        bool passed = false;
        std::string reason;
        float seconds = 0.0f;
        int jumps = 0;
        int airJumps = 0;
        int crouches = 0;
    };
    const std::vector<Result>& results() const { return _results; }

    void Start() override;
    void Update() override;

private:
    void NextCase();
    void Finish(bool passed, std::string reason);
    void Done();

    static inline Case _case;
    std::shared_ptr<const PatternLibrary> _library;
    std::vector<Case> _cases;
    std::size_t _next = 0;
    bool _running = false;
    double _startTime = 0.0;
    float _startHp = 0.0f;
    float _lastX = 0.0f;
    std::size_t _errorsAtStart = 0;
    std::vector<Result> _results;
};

/// Builds the checker's first scene (the checker itself, kept across the case scenes).
void BuildPatternCheckScene(engine::Scene& scene);
