#pragma once

#include "engine/core/Log.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What the command line asked for.
struct AppOptions {
    bool help = false;
    bool version = false;
    /// No window: offscreen drawing and a fixed frame step.
    bool headless = false;
    /// Frames to run; 0 runs until the game quits.
    std::int64_t frames = 0;
    /// The unscaled frame step of headless runs, in seconds.
    double fixedDt = 1.0 / 60.0;
    /// Seeds Random and fixes the wall clock, so that the same command gives the same run.
    std::optional<std::uint32_t> seed;
    /// The first scene; empty means the game's default.
    std::string scene;
    std::string dataDir;
    std::string settingsFile;
    std::string reportFile;
    LogLevel logLevel = LogLevel::Info;
};

/// An option that another part of the engine or the game adds (--no-render, --autoplay, ...).
struct ExtraOption {
    std::string name;      // "--no-render"
    std::string valueName; // empty for a flag, else shown in the usage ("N", "DIR")
    std::string help;
    /// Takes the value (empty for a flag); returns an error text when the value is bad.
    std::function<std::string(std::string_view value)> apply;
    /// For an option that takes several values ("--screenshot-every N DIR"): how many follow it.
    /// With more than one, applyValues receives them in order instead of apply.
    int valueCount = 1;
    std::function<std::string(const std::vector<std::string>& values)> applyValues{};
    /// The option makes a run that needs no window (a checker that only prints): the run is
    /// headless as if --headless were given, so it also works where there is no display.
    bool impliesHeadless = false;
};

class CommandLine {
public:
    /// Parses the arguments (argv[0] excluded is fine). An unknown option, a missing or bad value
    /// is an error naming it.
    static Result<AppOptions> Parse(const std::vector<std::string>& args);
    static std::string Usage(std::string_view program = "pawbolt");
    static void AddOption(ExtraOption option);
    static void ClearExtraOptions();
};

} // namespace engine
