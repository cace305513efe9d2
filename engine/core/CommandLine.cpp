/*
 * Turns the program's arguments into AppOptions and prints the matching help text. Other code can
 * register extra options, kept in one process-wide list that both Parse and Usage read, so they
 * must be added before either runs. Parse walks the arguments once from left to right, tries the
 * built-in names before the registered ones, and stops at the first problem with a message for the
 * user.
 */
#include "engine/core/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace engine {
namespace {

// A function-local static is built on first use, so options can be registered even from another
// file's static initialisers.
std::vector<ExtraOption>& Extras() {
    static std::vector<ExtraOption> extras;
    return extras;
}

// Accepts the text only if the number uses all of it: "12x" stops at the x and fails, as do an
// empty string and a value too large for the type. For an unsigned type a minus sign fails too.
template <class I> bool ParseInt(std::string_view text, I& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

} // namespace

void CommandLine::AddOption(ExtraOption option) {
    // Registering a name again replaces the earlier option where it stands, so names stay unique
    // and the help keeps its order.
    for (auto& existing : Extras()) {
        if (existing.name == option.name) {
            existing = std::move(option);
            return;
        }
    }
    Extras().push_back(std::move(option));
}

void CommandLine::ClearExtraOptions() { Extras().clear(); }

Result<AppOptions> CommandLine::Parse(const std::vector<std::string>& args) {
    AppOptions o;
    auto fail = [](std::string why) { return Result<AppOptions>::Fail(std::move(why)); };
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A reference to the element, so it still names the option after value() has moved i on.
        const std::string& arg = args[i];
        // Takes the next argument as the option's value and steps i over it, so the loop does not
        // read it as an option. For "--frames 10" at index 0, i becomes 1 and the loop goes on at
        // 2. Returns false when no argument is left.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--frames") {
            if (!value(v) || !ParseInt(v, o.frames) || o.frames < 0)
                return fail("--frames needs a whole number of frames (0 or more)");
        } else if (arg == "--fixed-dt") {
            char* end = nullptr;
            if (!value(v))
                return fail("--fixed-dt needs seconds, for example 0.016667");
            o.fixedDt = std::strtod(v.c_str(), &end);
            // The end check rejects trailing text such as "0.02s". Writing the test as not greater
            // than zero also rejects NaN, which strtod can return, and the 0 it gives for empty
            // text.
            if (end != v.c_str() + v.size() || !(o.fixedDt > 0.0) || o.fixedDt > 1.0)
                return fail("--fixed-dt needs seconds between 0 and 1, not '" + v + "'");
        } else if (arg == "--seed") {
            std::uint32_t seed = 0;
            if (!value(v) || !ParseInt(v, seed))
                return fail("--seed needs a whole number from 0 to 4294967295");
            o.seed = seed;
        } else if (arg == "--scene") {
            if (!value(o.scene) || o.scene.empty())
                return fail("--scene needs a scene name");
        } else if (arg == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty())
                return fail("--data-dir needs a folder");
        } else if (arg == "--settings") {
            if (!value(o.settingsFile) || o.settingsFile.empty())
                return fail("--settings needs a file");
        } else if (arg == "--report") {
            if (!value(o.reportFile) || o.reportFile.empty())
                return fail("--report needs a file");
        } else if (arg == "--log-level") {
            if (!value(v) || !Log::ParseLevel(v, o.logLevel))
                return fail("--log-level needs debug, info, warning, error or off");
        } else {
            // Reached only when no built-in name matched, so a registered option cannot replace a
            // built-in one. Its callback runs at once, during parsing, so its effects remain even
            // if a later argument makes Parse fail.
            bool handled = false;
            for (const ExtraOption& extra : Extras()) {
                if (extra.name != arg)
                    continue;
                // An option with several values collects them all before its callback runs; too
                // few arguments fail with the option's own description of what it needs.
                if (extra.valueCount > 1 && !extra.valueName.empty()) {
                    std::vector<std::string> values(static_cast<std::size_t>(extra.valueCount));
                    for (std::string& each : values)
                        if (!value(each))
                            return fail(extra.name + " needs " + extra.valueName);
                    if (std::string error = extra.applyValues ? extra.applyValues(values) : std::string();
                        !error.empty())
                        return fail(extra.name + ": " + error);
                    handled = true;
                    break;
                }
                std::string optionValue;
                // An empty valueName marks a plain switch: no argument is consumed and the
                // callback gets an empty string.
                if (!extra.valueName.empty() && !value(optionValue))
                    return fail(extra.name + " needs " + extra.valueName);
                // A callback reports failure by returning text; an empty string, or no callback,
                // counts as success.
                if (std::string error = extra.apply ? extra.apply(optionValue) : std::string();
                    !error.empty())
                    return fail(extra.name + ": " + error);
                if (extra.impliesHeadless)
                    o.headless = true;
                handled = true;
                break;
            }
            if (!handled)
                return fail("unknown option '" + arg + "'");
        }
    }
    return Result<AppOptions>::Ok(std::move(o));
}

std::string CommandLine::Usage(std::string_view program) {
    std::string u = "Usage: " + std::string(program) + " [options]\n\nOptions:\n";
    auto line = [&u](std::string left, const std::string& help) {
        // Pads the left column to 24 characters, so "--help" gets 18 spaces. A longer entry gets
        // one space, which keeps it apart from its help text.
        left.resize(std::max<std::size_t>(left.size() + 1, 24), ' ');
        u += "  " + left + help + "\n";
    };
    line("--help", "print this text and exit");
    line("--version", "print the game's version and exit");
    line("--headless", "run with no window (offscreen drawing, fixed frame step; default: a window)");
    line("--frames N", "stop after N frames (default 0: run until the game quits)");
    line("--fixed-dt S", "seconds per frame in headless runs (default 0.016667)");
    line("--seed S", "seed the random generator and fix the clock, for repeatable runs (default: "
                     "from the clock)");
    line("--scene NAME", "start in this scene (default: the game's first scene)");
    line("--data-dir DIR", "keep the player's data in DIR (default $XDG_DATA_HOME/pawbolt, else "
                           "~/.local/share/pawbolt)");
    line("--settings FILE", "lay FILE over the game's settings (data/settings.json, then "
                            "~/.config/pawbolt/settings.json; default: none)");
    line("--report FILE", "write a JSON report of the run to FILE at exit (default: none)");
    line("--log-level L", "debug, info, warning, error or off (default info)");
    // Registered options follow the built-in ones, in the order they were first added.
    for (const ExtraOption& extra : Extras())
        line(extra.name + (extra.valueName.empty() ? "" : " " + extra.valueName), extra.help);
    return u;
}

} // namespace engine
