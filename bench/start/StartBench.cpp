// The game program started as a player's machine starts it, timed from outside: process start
// to the first drawn frame written as a screenshot (`--headless --scene MainScene --frames 1
// --screenshot`), at 1280x720 and 2520x1080, and the peak resident memory of a run that draws
// nothing (`--no-render`, the run scene played by the autopilot for a minute of game time).
// Each repetition is one process; take the median (the machine is shared). PAWBOLT_GAME=PATH
// times another build of the game instead of the one built beside this program.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Outcome {
    bool ok = false;
    double seconds = 0.0;
    double peakResidentMiB = 0.0;
    double cpuSeconds = 0.0; // user and system time of the process, all its threads
};

/// Runs the game with these arguments, waits for it, and tells how long it took and its peak
/// resident memory.
Outcome RunGame(const std::vector<std::string>& arguments) {
    // PAWBOLT_GAME names another build of the game to time (a before-and-after comparison).
    const char* other = std::getenv("PAWBOLT_GAME");
    std::vector<std::string> args{other != nullptr && *other != '\0' ? other : PAWBOLT_GAME_BINARY};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", 0x1 /* O_WRONLY */, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    Outcome out;
    if (spawned != 0)
        return out;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return out;
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.peakResidentMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    out.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    out.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

std::vector<std::string> CommonArguments(const std::filesystem::path& dataDir) {
    return {"--headless", "--scene",     "MainScene", "--offline",  "--seed",
            "7",          "--log-level", "error",     "--data-dir", dataDir.string()};
}

/// Times one process per iteration and reports its peak resident memory and CPU time.
void TimeGame(benchmark::State& state, const std::vector<std::string>& args) {
    double peak = 0.0, cpu = 0.0;
    for (auto _ : state) {
        const Outcome o = RunGame(args);
        if (!o.ok) {
            state.SkipWithError("the game did not exit cleanly");
            break;
        }
        state.SetIterationTime(o.seconds);
        peak = o.peakResidentMiB;
        cpu = o.cpuSeconds;
    }
    state.counters["peak_resident_MiB"] = peak;
    state.counters["cpu_ms"] = cpu * 1e3;
}

void BM_StartToFirstDrawnFrame(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "pawbolt-bench-start";
    std::filesystem::create_directories(dir);
    const std::string size = std::to_string(state.range(0)) + "x" + std::to_string(state.range(1));
    std::vector<std::string> args = CommonArguments(dir);
    args.insert(args.end(),
                {"--window-size", size, "--frames", "1", "--screenshot", (dir / "first.png").string()});
    TimeGame(state, args);
    std::filesystem::remove_all(dir);
}

void BM_NoRenderRunMemory(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "pawbolt-bench-start-norender";
    std::filesystem::create_directories(dir);
    std::vector<std::string> args = CommonArguments(dir);
    args.insert(args.end(), {"--no-render", "--autoplay", "--autoplay-continue", "--frames", "3600"});
    TimeGame(state, args);
    std::filesystem::remove_all(dir);
}

BENCHMARK(BM_StartToFirstDrawnFrame)
    ->Args({1280, 720})
    ->Args({2520, 1080})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoRenderRunMemory)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
