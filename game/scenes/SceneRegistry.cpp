/*
 * Fills the engine's two tables that the game is started from: scene names with their builders,
 * and command-line options with their handlers. The handlers build nothing themselves; they check
 * their text and store the result in static settings of the autopilot, the pattern checker, the
 * panel showcase and the run. Scene builders and components read those settings later, so options
 * have to be applied before the scene that depends on them is built. A handler returns an empty
 * string when it accepts its value and otherwise the message that says what it needs.
 */
#include "game/scenes/SceneRegistry.h"

#include "engine/ads/AdsModule.h"
#include "engine/core/CommandLine.h"
#include "engine/core/SceneManager.h"
#include "game/autopilot/Autopilot.h"
#include "game/autopilot/PatternChecker.h"
#include "game/run/RunControls.h"
#include "game/scenes/AdsDemoBuilder.h"
#include "game/scenes/ArtGalleryBuilder.h"
#include "game/scenes/FrontendSceneBuilder.h"
#include "game/scenes/FrontendScreensBuilder.h"
#include "game/scenes/MainSceneBuilder.h"
#include "game/scenes/PatternCheckBuilder.h"
#include "game/scenes/RunPanelShowcase.h"
#include "game/scenes/StartupSceneBuilder.h"
#include "game/world/DifficultyInfoHolder.h"

#include <charconv>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

/// "a,b,c" as its parts.
std::vector<std::string> SplitList(std::string_view v) {
    // Empty parts are dropped, so "1,,1.45," gives "1" and "1.45", and "," gives an empty list,
    // which the callers refuse. Spaces are kept as part of an item.
    std::vector<std::string> out;
    std::stringstream in{std::string(v)};
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty())
            out.push_back(item);
    return out;
}

} // namespace

void RegisterGameScenes() {
    // A scene with nothing in it: smoke tests and timing of the bare frame loop.
    engine::SceneManager::RegisterScene("Empty", [](engine::Scene&) {});
    // The first scene: the loading screen and the sign-in; it loads the menus when its bar is full.
    engine::SceneManager::RegisterScene("Startup", [](engine::Scene& scene) {
        // The flag is read when the scene is built, not when it is registered, so --check-patterns
        // still counts if it is applied after this function has run.
        if (PatternChecker::requested)
            BuildPatternCheckScene(scene);
        else
            BuildStartupScene(scene);
    });
    // The menus: the main screen, the skin carousel, and the way into a run.
    engine::SceneManager::RegisterScene("Frontend", BuildFrontendScene);
    // The menus opened on the skin carousel: on the worn skin, and one card further right.
    engine::SceneManager::RegisterScene("FrontendSkins",
                                        [](engine::Scene& s) { BuildFrontendSkinsGallery(s, 0); });
    engine::SceneManager::RegisterScene("FrontendSkinsNext",
                                        [](engine::Scene& s) { BuildFrontendSkinsGallery(s, 1); });
    // With --check-patterns the first scene is the pattern checker, whichever of the start-up and
    // the run is named.
    engine::SceneManager::RegisterScene("MainScene", [](engine::Scene& scene) {
        if (PatternChecker::requested)
            BuildPatternCheckScene(scene);
        else
            BuildMainScene(scene);
    });
    // Under its own name the checker is built whether or not the flag is set.
    engine::SceneManager::RegisterScene("PatternCheck", BuildPatternCheckScene);
    engine::SceneManager::RegisterScene("PatternCheckCase", BuildPatternCheckCase);
    // Every piece of art, and the hero's animations in each skin.
    engine::SceneManager::RegisterScene("ArtGallery", BuildArtGallery);
    // The ads debug screen: initialise, load and show both kinds of ad by hand.
    engine::SceneManager::RegisterScene("AdsDemo", BuildAdsDemo);
}

void RegisterGameOptions() {
    RegisterAdsDemoOptions();
    RegisterFrontendScreenOptions();
    // Each option below is a local that is filled in completely before it goes to AddOption. The
    // handlers capture nothing and write only to static state or through free functions, so they
    // do not depend on these locals outliving the function.
    engine::ExtraOption skin;
    skin.name = "--skin";
    skin.valueName = "N";
    skin.help = "the hero's skin in the run: 0 orange tabby, 1 vampire, 2 masked hero, 3 white with a bow "
                "(default 0)";
    skin.apply = [](std::string_view v) -> std::string {
        int n = -1;
        // from_chars stops at the first character that is no digit, so the end pointer must be
        // checked as well: "2x" parses as 2 but leaves the x and is refused. Empty text fails
        // through ec, and "-1" parses but falls to the range check.
        auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || ptr != v.data() + v.size() || n < 0 || n > 3)
            return "needs a skin number from 0 to 3, not '" + std::string(v) + "'";
        SetRunSkin(n);
        return {};
    };
    engine::CommandLine::AddOption(skin);

    engine::ExtraOption autoplay;
    autoplay.name = "--autoplay";
    autoplay.help =
        "play the whole game by itself: wait in the start-up, press run in the menus (every fifth visit "
        "wear the next owned skin first), play the run with the reference autopilot, back to the menus; "
        "shown ads close themselves as with --ads-auto-close (default: the player plays)";
    autoplay.apply = [](std::string_view) -> std::string {
        RunControls::autoplay = true;
        // Nobody is there to close an ad: the save-me video and the interstitial after a run
        // would otherwise hold an unattended game for good.
        engine::AdsModule::autoCloseRequested = true;
        return {};
    };
    engine::CommandLine::AddOption(autoplay);

    engine::ExtraOption continues;
    continues.name = "--autoplay-continue";
    continues.help =
        "with --autoplay, continue the run after every death (long runs and measurements; default: off)";
    continues.apply = [](std::string_view) -> std::string {
        // Switches autoplay on as well, so the option has an effect without --autoplay beside it;
        // the other play options below do the same.
        RunControls::autoplay = true;
        RunControls::autoplayContinues = true;
        return {};
    };
    engine::CommandLine::AddOption(continues);

    engine::ExtraOption profile;
    profile.name = "--autoplay-profile";
    profile.valueName = "NAME";
    profile.help =
        "with --autoplay, play as reference (exact), human180 or human300 (a person's reaction time, "
        "timing noise and missed presses)";
    profile.apply = [](std::string_view v) -> std::string {
        // The lookup comes before any setting is written, so an unknown name changes neither the
        // autoplay flag nor the profile.
        const AutopilotProfile* p = AutopilotProfile::Find(v);
        if (p == nullptr)
            return "needs reference, human180 or human300, not '" + std::string(v) + "'";
        RunControls::autoplay = true;
        Autopilot::runSettings.profile = *p;
        return {};
    };
    engine::CommandLine::AddOption(profile);

    engine::ExtraOption blind;
    blind.name = "--autoplay-blind";
    blind.valueName = "A/B";
    blind.help = "with --autoplay, look away (press nothing) for A seconds of game time in every B";
    blind.apply = [](std::string_view v) -> std::string {
        const std::string text(v);
        float a = 0.0f, b = 0.0f;
        char slash = 0;
        // All three conversions must succeed, and the separator is tested apart because %c takes
        // any character: "4:20" fills all three and is still refused. "4/20" gives 4 and 20;
        // "20/4" fails because B must be larger than A. The comparisons are written negated so
        // that a NaN, for which every ordering test is false, is refused too.
        if (std::sscanf(text.c_str(), "%f%c%f", &a, &slash, &b) != 3 || slash != '/' || !(a > 0.0f) ||
            !(b > a))
            return "needs A/B with 0 < A < B, such as 4/20, not '" + text + "'";
        RunControls::autoplay = true;
        Autopilot::runSettings.blindFor = a;
        Autopilot::runSettings.blindEvery = b;
        return {};
    };
    engine::CommandLine::AddOption(blind);

    engine::ExtraOption untilDeath;
    untilDeath.name = "--autoplay-until-death";
    untilDeath.help = "with --autoplay, end the game at the first death (runs without continues)";
    untilDeath.apply = [](std::string_view) -> std::string {
        RunControls::autoplay = true;
        // Only a setting is stored here; the game ends when the autopilot meets the death, not
        // while options are read.
        Autopilot::runSettings.quitAtDeath = true;
        return {};
    };
    engine::CommandLine::AddOption(untilDeath);
    engine::ExtraOption panel;
    panel.name = "--show-panel";
    panel.valueName = "NAME";
    panel.help = "open one of the run's panels a second into the run: pause, popup, countdown, saveme, "
                 "result, jump, crouch";
    panel.apply = [](std::string_view v) -> std::string {
        // Checked before storing, so the showcase never gets a name from here that its Update has
        // no branch for. A new panel needs its name in IsKnown and in both texts of this option.
        if (!RunPanelShowcase::IsKnown(std::string(v)))
            return "needs pause, popup, countdown, saveme, result, jump or crouch, not '" + std::string(v) +
                   "'";
        RunPanelShowcase::panel = std::string(v);
        return {};
    };
    engine::CommandLine::AddOption(panel);

    engine::ExtraOption table;
    table.name = "--difficulty-table";
    table.valueName = "FILE";
    table.help = "the run's difficulty table (assets-relative or absolute; default data/difficulty.json)";
    table.apply = [](std::string_view v) -> std::string {
        // Only an empty name is refused here; the file is not opened at this point, so a wrong
        // path passes this check.
        if (v.empty())
            return "needs a file";
        SetRunDifficultyTable(std::string(v));
        return {};
    };
    engine::CommandLine::AddOption(table);

    engine::ExtraOption check;
    check.name = "--check-patterns";
    check.help =
        "play every pattern alone at every speed of the difficulty table; exit 1 if one cannot be passed";
    check.apply = [](std::string_view) -> std::string {
        // Just raises the flag; the Startup and MainScene builders above choose the checker
        // because of it.
        PatternChecker::requested = true;
        return {};
    };
    check.impliesHeadless = true; // it only prints: no window, and no display needed
    engine::CommandLine::AddOption(check);

    engine::ExtraOption only;
    only.name = "--check-only";
    only.valueName = "NAMES";
    only.help = "with --check-patterns, only these patterns (file names without .json, comma-separated; "
                "default: all)";
    only.apply = [](std::string_view v) -> std::string {
        // Replaces the whole list, so when the option is given twice the last one holds. The names
        // are not compared with the pattern files here.
        PatternChecker::onlyPatterns = SplitList(v);
        return PatternChecker::onlyPatterns.empty() ? "needs pattern names" : "";
    };
    engine::CommandLine::AddOption(only);

    engine::ExtraOption speeds;
    speeds.name = "--check-speeds";
    speeds.valueName = "LIST";
    speeds.help = "with --check-patterns, only these speed multipliers (comma-separated, such as 1,1.45; "
                  "default: every speed of the table)";
    speeds.apply = [](std::string_view v) -> std::string {
        // Cleared first because the loop appends; without this a repeated option would add to the
        // earlier speeds instead of replacing them.
        PatternChecker::onlySpeeds.clear();
        for (const std::string& s : SplitList(v)) {
            char* end = nullptr;
            const float f = std::strtof(s.c_str(), &end);
            // strtof must have used the whole item: "1.45x" stops before the x and is refused. The
            // lower bound is negated so that NaN fails it, and infinity fails the upper one. With
            // "1,1.45" both items pass and the list holds 1 and 1.45.
            if (end != s.c_str() + s.size() || !(f >= DifficultyInfoHolder::MIN_SPEED_MULTIPLIER) ||
                f > DifficultyInfoHolder::MAX_SPEED_MULTIPLIER)
                return "needs speed multipliers from 0.1 to 10 (those a difficulty table may hold), not '" +
                       s + "'";
            // Items are stored as they pass, so a bad one later in the text leaves the earlier
            // speeds in the list while the handler returns its message.
            PatternChecker::onlySpeeds.push_back(f);
        }
        return PatternChecker::onlySpeeds.empty() ? "needs speed multipliers" : "";
    };
    engine::CommandLine::AddOption(speeds);
}
