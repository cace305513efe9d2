// What the embedded cloud adds to the game's start: EmbeddedCloud::Start over a new data folder
// (the database is made) and over an existing one, and the time from its start to the first
// reachability answer, which the game's first frame waits for. Stop is left out of the timing.
#include "engine/net/Network.h"
#include "game/cloud/EmbeddedCloud.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using ZorvGames::PlayerSystem::Firebase::EmbeddedCloud;
using ZorvGames::PlayerSystem::Firebase::EmbeddedCloudOptions;
namespace fs = std::filesystem;

EmbeddedCloudOptions Options(const fs::path& dataDir) {
    EmbeddedCloudOptions o;
    o.dataDir = dataDir;
    o.rulesFile = fs::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/database.rules.json";
    o.remoteConfigFile = fs::path(PAWBOLT_SOURCE_DIR) / "assets/cloud/remote-config.json";
    return o;
}

const fs::path& BenchFolder() {
    static const fs::path folder = fs::temp_directory_path() / "pawbolt-bench-cloud";
    return folder;
}

/// Times Start alone, each iteration over a new folder or over the one the first start made.
void TimeStarts(benchmark::State& state, bool newFolder) {
    fs::remove_all(BenchFolder());
    if (!newFolder && !EmbeddedCloud(Options(BenchFolder())).Start().ok())
        state.SkipWithError("the first start failed");
    for (auto _ : state) {
        state.PauseTiming();
        if (newFolder)
            fs::remove_all(BenchFolder());
        EmbeddedCloud cloud(Options(BenchFolder()));
        state.ResumeTiming();
        if (engine::Status st = cloud.Start(); !st.ok()) {
            state.SkipWithError(st.error().c_str());
            break;
        }
        state.PauseTiming();
        cloud.Stop();
        state.ResumeTiming();
    }
    fs::remove_all(BenchFolder());
}

void StartOverANewFolder(benchmark::State& state) { TimeStarts(state, true); }
BENCHMARK(StartOverANewFolder)->Unit(benchmark::kMillisecond)->Iterations(40);

void StartOverAnExistingFolder(benchmark::State& state) { TimeStarts(state, false); }
BENCHMARK(StartOverAnExistingFolder)->Unit(benchmark::kMillisecond)->Iterations(40);

void FirstReachabilityAnswer(benchmark::State& state) {
    fs::remove_all(BenchFolder());
    EmbeddedCloud cloud(Options(BenchFolder()));
    if (engine::Status st = cloud.Start(); !st.ok()) {
        state.SkipWithError(st.error().c_str());
        return;
    }
    for (auto _ : state) {
        engine::Network::StartChecking(cloud.Host());
        while (engine::Network::checkCount() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.PauseTiming();
        engine::Network::StopChecking();
        state.ResumeTiming();
    }
    cloud.Stop();
    fs::remove_all(BenchFolder());
}
BENCHMARK(FirstReachabilityAnswer)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

BENCHMARK_MAIN();
