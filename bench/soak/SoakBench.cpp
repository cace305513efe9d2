// A long drawn run of the real run scene, played by the reference autopilot from a fixed seed
// and continued after every death, offscreen at 1280x720. Every minute of the run it prints the
// process's resident memory, the heap in use and what the textures hold, so that growth shows
// and can be told apart (pictures, resampled copies, the rest of the heap).
//
// Minutes are counted by the game clock: the headless run takes a fixed step of 1/60 s per frame,
// so a minute is 3,600 frames, however long the machine takes to draw them (about a fifth of real
// time here). PAWBOLT_SOAK_MINUTES sets the length (default 20). Each minute's line also gives its
// median and slowest frame in milliseconds of real time (a picture made while the run goes shows as
// a spike there); minute 0 is the first frame.
#include "bench/support/RunScene.h"
#include "engine/core/Application.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

constexpr int kFramesPerMinute = 3600; // the headless step is 1/60 s

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

/// Resident memory of this process in bytes (/proc/self/statm).
double ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

int Minutes() {
    const char* text = std::getenv("PAWBOLT_SOAK_MINUTES");
    const int minutes = text != nullptr ? std::atoi(text) : 20;
    return minutes > 0 ? minutes : 20;
}

void BM_SoakDrawnRun(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "pawbolt-bench-soak";
    if (std::string error = bench_support::StartRunSceneCold(dataDir, true); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int minutes = Minutes();
    double firstMinute = 0.0, last = 0.0, peak = 0.0, slowestAfterFirst = 0.0;
    std::vector<double> frameMs;
    frameMs.reserve(kFramesPerMinute);
    // Runs frames and keeps their times (milliseconds of real time).
    auto runFrames = [&](int count) {
        frameMs.clear();
        for (int i = 0; i < count; ++i) {
            const auto started = std::chrono::steady_clock::now();
            Application::RunFrame();
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                    .count());
        }
        std::sort(frameMs.begin(), frameMs.end());
    };
    for (auto _ : state) {
        runFrames(1);
        const double start = ResidentBytes();
        std::fprintf(stderr, "minute  resident MiB  heap in use MiB  textures (with pixels)  rasters MiB  "
                             "resampled MiB  median ms  slowest ms\n");
        auto print = [&](int minute) {
            const Texture::Memory t = Texture::MemoryInUse();
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "%6d  %12.1f  %15.1f  %10zu (%zu)  %11.1f  %13.1f  %9.2f  %10.2f\n", minute,
                         MiB(ResidentBytes()), MiB(static_cast<double>(heap.uordblks + heap.hblkhd)),
                         t.textures, t.rasterised, MiB(static_cast<double>(t.rasterBytes)),
                         MiB(static_cast<double>(t.resampledBytes)), frameMs[frameMs.size() / 2],
                         frameMs.back());
        };
        print(0);
        for (int minute = 1; minute <= minutes; ++minute) {
            runFrames(minute == 1 ? kFramesPerMinute - 1 : kFramesPerMinute);
            slowestAfterFirst = std::max(slowestAfterFirst, frameMs.back());
            const double now = ResidentBytes();
            if (minute == 1)
                firstMinute = now;
            peak = std::max(peak, now);
            last = now;
            print(minute);
        }
        state.counters["resident_MiB_after_frame_1"] = MiB(start);
        state.counters["resident_MiB_minute_1"] = MiB(firstMinute);
        state.counters["resident_MiB_last_minute"] = MiB(last);
        state.counters["resident_MiB_peak"] = MiB(peak);
        state.counters["growth_MiB_after_minute_1"] = MiB(last - firstMinute);
        state.counters["slowest_frame_ms_after_frame_1"] = slowestAfterFirst;
    }
    bench_support::StopRunScene(dataDir);
}

BENCHMARK(BM_SoakDrawnRun)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
