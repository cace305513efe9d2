/*
 * Plays the selected track patterns at the selected speeds, one scene load per case, and judges
 * whether the hero gets through. Start builds the list of cases, NextCase loads the scene for the
 * next one, and Update watches the run until a verdict reaches Finish, which stores the result and
 * calls NextCase again. When the list is used up, Done writes the report and quits with the exit
 * code. Finish replaces the current case before it returns, so a caller must leave at once and not
 * read the case again.
 */
#include "game/autopilot/PatternChecker.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Report.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/autopilot/Autopilot.h"
#include "game/character/CharacterState.h"
#include "game/character/GroundColliderChecker.h"
#include "game/effects/PortalController.h"
#include "game/effects/PortalInfo.h"
#include "game/run/GameController.h"
#include "game/scenes/MainSceneBuilder.h"
#include "game/world/DifficultyInfoHolder.h"
#include "game/world/PatternLibrary.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>

namespace {

/// The lead-in before the pattern grows by this much per speed, so that patterns moving from the
/// start meet the hero at several different moments.
constexpr float kLeadInBase = 4.0f;
constexpr float kLeadInStep = 1.9f;
/// The hero has passed the pattern once he stands this far into the lead-out.
constexpr float kPastEnd = 3.0f;
/// A continue case: the autopilot looks away from this far before the hazard, for at most this
/// long (a hazard that does not kill a hero who does nothing lets him go on); the continue comes
/// this long after he fell.
constexpr float kBlindLead = 4.0f;
constexpr float kBlindFor = 3.0f;
constexpr float kContinueDelay = 1.0f;

// Text beyond 255 characters is cut off. The arguments go through C varargs, so strings must be
// passed as c_str() and the types must match the format.
std::string Format(const char* fmt, auto... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

} // namespace

// Collects the x positions, relative to the pattern's start, where a continue is worth testing:
// both edges of each platform and the centre of each obstacle. The result is ascending, and empty
// when nothing lies far enough inside the pattern.
std::vector<float> PatternHazards(const PatternTemplate& pattern, float merge) {
    std::vector<float> xs;
    for (const PatternTemplate::PlatformPart& p : pattern.platforms) {
        // A size unit is 3 wide, so half of it is 1.5: size 4 at x 10 gives edges at 4 and 16.
        const float half = 1.5f * static_cast<float>(p.size);
        xs.push_back(p.data.Position.x - half);
        xs.push_back(p.data.Position.x + half);
        // A platform's obstacles are placed relative to the platform, the pattern's own ones below
        // relative to the pattern.
        for (const PatternTemplate::ObsticlePart& o : p.obsticles)
            xs.push_back(p.data.Position.x + o.data.Position.x);
    }
    for (const PatternTemplate::ObsticlePart& o : pattern.obsticles)
        xs.push_back(o.data.Position.x);
    // The merge below compares only with the last kept position, so it needs ascending order.
    std::sort(xs.begin(), xs.end());
    std::vector<float> out;
    for (float x : xs) {
        // The pattern's own ends join the lead-in and lead-out: nothing to die at there.
        if (x < 1.0f || x > pattern.PatternSizeX - 1.0f)
            continue;
        // Distance counts from the last kept position, not from the last one seen: with a merge of
        // 2, the positions 5, 6 and 7.5 leave 5 and 7.5.
        if (out.empty() || x - out.back() >= merge)
            out.push_back(x);
    }
    return out;
}

// The checker's object has to outlive the scene loads between cases, as it holds the case list and
// the results.
void BuildPatternCheckScene(engine::Scene&) {
    auto* go = engine::GameObject::Create("PatternChecker");
    engine::GameObject::DontDestroyOnLoad(go);
    go->AddComponent<PatternChecker>();
}

void PatternChecker::Start() {
    auto loaded = LoadTrackPatterns();
    if (!loaded.ok()) {
        engine::Log::Error("pattern check: " + loaded.error());
        std::cout << "pattern check: " << loaded.error() << "\n";
        engine::Application::Quit(1);
        return;
    }
    _library = std::make_shared<const PatternLibrary>(std::move(loaded.value()));
    auto table = DifficultyInfoHolder::Load();
    if (!table.ok()) {
        engine::Application::Fail("pattern check: " + table.error());
        engine::Application::Quit(1);
        return;
    }
    // The set sorts the speeds and drops duplicates, so a speed's index in the list made from it
    // is its rank among the distinct speeds.
    std::set<float> tableSpeeds;
    for (const DifficultyInfo& step : table.value().difficultyInfos)
        tableSpeeds.insert(step.GetSpeedMultiplier());
    const std::vector<float> all(tableSpeeds.begin(), tableSpeeds.end());
    std::set<float> speeds = tableSpeeds;
    if (!onlySpeeds.empty())
        speeds = std::set<float>(onlySpeeds.begin(), onlySpeeds.end());
    for (const PatternTemplateRef& p : _library->patterns) {
        if (!onlyPatterns.empty() &&
            std::find(onlyPatterns.begin(), onlyPatterns.end(), p->name) == onlyPatterns.end())
            continue;
        for (float speed : speeds) {
            // Each speed of the table keeps its own lead-in, also when it is checked alone.
            const auto at = std::find(all.begin(), all.end(), speed);
            // The match is exact; a requested speed that the table does not hold gets index 0 and
            // the base lead-in.
            const int k = at == all.end() ? 0 : static_cast<int>(at - all.begin());
            const float leadIn = kLeadInBase + kLeadInStep * static_cast<float>(k % 7);
            // One plain case, then one continue case per hazard: a pattern with 3 hazards checked
            // at 5 speeds makes 20 cases.
            _cases.push_back({p, _library, speed, leadIn});
            for (float hazard : PatternHazards(*p))
                _cases.push_back({p, _library, speed, leadIn, hazard});
        }
    }
    // A pattern filter that matches nothing ends here with exit code 1, so an empty check cannot
    // pass for a success.
    if (_cases.empty()) {
        std::cout << "pattern check: no pattern or speed to check\n";
        engine::Application::Quit(1);
        return;
    }
    std::cout << "pattern check: " << _library->patterns.size() << " patterns, " << speeds.size()
              << " speeds, " << _cases.size() << " runs\n";
    NextCase();
}

void PatternChecker::NextCase() {
    if (_next >= _cases.size()) {
        Done();
        return;
    }
    _case = _cases[_next++];
    _running = false;
    engine::SceneManager::LoadScene("PatternCheckCase");
}

void PatternChecker::Update() {
    // There is no pattern before the first case, after a failed start, or once Done has cleared
    // the case.
    if (_case.pattern == nullptr || engine::Application::isQuitting())
        return;
    GameController* gc = GameController::GetInstance();
    CharacterState* hero = CharacterState::Instance();
    if (gc == nullptr || hero == nullptr)
        return; // the case's scene switches in at the end of this frame
    if (!_running) {
        // The case's first frame: the run starts at once, without the intro ride.
        _running = true;
        _startTime = engine::Time::time();
        _startHp = gc->GetCurrentHp();
        // The baseline is taken on the first frame, so errors logged before it do not count
        // against this case.
        _errorsAtStart = engine::Log::errorCount();
        _lastX = hero->transform().position().x;
        _deaths = 0;
        _wasDead = false;
        _blindSince = -1.0;
        _blindOver = false;
        if (Autopilot* pilot = Autopilot::Instance(); pilot && _case.hazardX >= 0.0f) {
            pilot->continueAfterDeath = true;
            pilot->continueDelay = kContinueDelay;
        }
        gc->SetGameStarted();
        return;
    }
    // A dead hero's position is not followed, so the reasons below name the place where he was
    // last alive.
    if (!hero->IsDead())
        _lastX = hero->transform().position().x;
    const float x = _lastX;
    const float end = _case.patternX + _case.pattern->PatternSizeX;
    const float seconds = static_cast<float>(engine::Time::time() - _startTime);
    if (engine::Log::errorCount() > _errorsAtStart)
        return Finish(false, "an error was logged: " + engine::Log::firstErrors().back());
    // A plain case fails at the first lost hit point, even if the hero survives it. A continue
    // case expects to lose some and is judged by its deaths instead.
    if (_case.hazardX >= 0.0f) {
        if (!ContinueCase(x))
            return;
    } else if (gc->GetCurrentHp() < _startHp)
        return Finish(false, Format("hit at x %.1f", x - _case.patternX));
    // Met by plain cases, and by a continue case without an autopilot, where nothing would
    // continue the run.
    if (hero->IsDead())
        return Finish(false, Format("fell at x %.1f", x - _case.patternX));
    // Being past the end is not enough: in the air he could still be falling.
    const bool grounded = hero->_groundChecker && hero->_groundChecker->IsGrounded();
    if (x > end + kPastEnd && grounded) {
        // A portal must not only be survived but taken: one the hero jumps over or runs past
        // is a portal nobody finds.
        if (_case.hazardX < 0.0f)
            for (const PortalController* portal : engine::GameObject::FindObjectsOfType<PortalController>())
                if (portal->rides == 0 && portal->_portalA)
                    return Finish(false, Format("the portal at x %.1f was never taken",
                                                portal->_portalA->transform().position().x - _case.patternX));
        return Finish(true, "");
    }
    // Twice the time a straight run takes, and some more for ferries (and for a continue).
    const float extra = _case.hazardX >= 0.0f ? kBlindFor + kContinueDelay + 4.0f : 0.0f;
    // With the pattern's end at x 40 this allows 6 + 2 * 54 / 6 = 24 seconds, and 8 more for a
    // continue case.
    if (seconds > 6.0f + extra + 2.0f * (end + kPastEnd + 11.0f) / 6.0f)
        return Finish(false, Format("stuck at x %.1f", x - _case.patternX));
}

// Steers the autopilot's blindness around the hazard and counts deaths. Returns false when Update
// must stop for this frame, either because the hero is dead and waiting or because Finish has
// already moved on to another case.
bool PatternChecker::ContinueCase(float x) {
    CharacterState* hero = CharacterState::Instance();
    Autopilot* pilot = Autopilot::Instance();
    const bool dead = hero->IsDead();
    // Only the change from alive to dead counts, since one death lasts many frames.
    if (dead && !_wasDead)
        ++_deaths;
    _wasDead = dead;
    if (_deaths > 1) {
        Finish(false, Format("died again after the continue, at x %.1f", x - _case.patternX));
        return false;
    }
    if (pilot == nullptr)
        return true;
    const double now = engine::Time::time();
    // For a pattern at x 8 with its hazard at 12, blindness begins at x 16. It ends after
    // kBlindFor seconds or at the first death, and _blindOver keeps it from starting again, so the
    // hero plays on with open eyes after the continue.
    if (_deaths == 0 && !_blindOver && x >= _case.patternX + _case.hazardX - kBlindLead) {
        if (_blindSince < 0.0)
            _blindSince = now;
        _blindOver = now - _blindSince > kBlindFor;
    } else if (_deaths > 0) {
        _blindOver = true;
    }
    pilot->blind = _blindSince >= 0.0 && !_blindOver;
    return !dead; // a dead hero waits for the continue
}

// Copies all it needs out of the current case and the autopilot's counters before NextCase
// replaces them. A hazard that killed nobody can still pass; the printed line just says so.
void PatternChecker::Finish(bool passed, std::string reason) {
    Result r;
    r.pattern = _case.pattern->name;
    r.speed = _case.speed;
    r.passed = passed;
    r.reason = std::move(reason);
    r.hazardX = _case.hazardX;
    r.died = _deaths > 0;
    r.seconds = static_cast<float>(engine::Time::time() - _startTime);
    if (const Autopilot* pilot = Autopilot::Instance()) {
        r.jumps = pilot->stats().jumps;
        r.airJumps = pilot->stats().airJumps;
        r.crouches = pilot->stats().crouches;
    }
    const std::string what =
        r.hazardX < 0.0f ? std::string()
                         : Format("  continue at %.1f%s", r.hazardX, r.died ? "" : " (no death there)");
    std::cout << Format("  %-24s %5.2fx  %-4s %5.1f s  jumps %2d (air %d)  crouches %d", r.pattern.c_str(),
                        r.speed, passed ? "pass" : "FAIL", r.seconds, r.jumps, r.airJumps, r.crouches)
              << what << (passed ? "" : "  " + r.reason) << "\n";
    // Stored before NextCase, which may call Done straight away, and Done totals these results.
    _results.push_back(std::move(r));
    NextCase();
}

void PatternChecker::Done() {
    int failed = 0;
    engine::Json list = engine::Json::array();
    for (const Result& r : _results) {
        failed += r.passed ? 0 : 1;
        engine::Json j = engine::Json::object();
        j["pattern"] = r.pattern;
        j["speed"] = r.speed;
        j["passed"] = r.passed;
        j["seconds"] = r.seconds;
        j["jumps"] = r.jumps;
        j["airJumps"] = r.airJumps;
        j["crouches"] = r.crouches;
        // Only continue cases carry these two keys; a negative hazard position marks a plain run.
        if (r.hazardX >= 0.0f) {
            j["continueAt"] = r.hazardX;
            j["diedThere"] = r.died;
        }
        if (!r.passed)
            j["reason"] = r.reason;
        list.push_back(j);
    }
    engine::Json report = engine::Json::object();
    report["runs"] = _results.size();
    report["failed"] = failed;
    report["results"] = list;
    engine::Report::Set("patternCheck", report);
    std::cout << "pattern check: " << _results.size() - static_cast<std::size_t>(failed) << " of "
              << _results.size() << " runs passed" << (failed ? "" : " - every pattern passes at every speed")
              << "\n";
    // Without a pattern, Update does nothing in any frame that still runs before the application
    // ends.
    _case = Case{};
    engine::Application::Quit(failed == 0 ? 0 : 1);
}
