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
    /// A continue case: the autopilot looks away as the hero nears this hazard (relative to the
    /// pattern's start) until he dies there, the run continues as after a save, and the hero must
    /// then pass the pattern without dying again. Negative: a plain case.
    float hazardX = -1.0f;
};

/// Where a pattern can kill a hero who does nothing: the edges of its platforms (a gap starts or
/// a wall rises there) and its obstacles, relative to its start, in order, those closer than
/// `merge` to the previous one left out.
std::vector<float> PatternHazards(const PatternTemplate& pattern, float merge = 2.5f);

/// The pattern checker (--check-patterns): runs every pattern file alone, behind a flat lead-in
/// and before a flat lead-out, at every speed multiplier of the difficulty table, played by the
/// autopilot, one scene per case; and once more for each of the pattern's hazards with a death
/// there and a continue (a pattern whose continue dies again, as a death loop would, fails). It
/// prints one line per case and quits with 1 when any pattern could not be passed without a hit
/// (or a fall), or not after a continue, else with 0.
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
        /// For a continue case: the hazard, and whether the hero died there before the continue.
        float hazardX = -1.0f;
        bool died = false;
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
    // A continue case's progress: deaths so far, whether he was dead last frame, when the
    // autopilot started looking away (negative: not yet) and whether that is over.
    int _deaths = 0;
    bool _wasDead = false;
    double _blindSince = -1.0;
    bool _blindOver = false;
    bool ContinueCase(float x);
    std::size_t _errorsAtStart = 0;
    std::vector<Result> _results;
};

/// Builds the checker's first scene (the checker itself, kept across the case scenes).
void BuildPatternCheckScene(engine::Scene& scene);
