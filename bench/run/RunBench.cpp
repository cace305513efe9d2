// The real run scene, played by the reference autopilot from a fixed seed: the whole frame (input,
// physics, the hero, the camera, the track, animation, sound, interface and, in the drawn variant,
// offscreen drawing at 1280x720). Reports milliseconds per frame, heap allocations per frame split
// by the kind of frame (one that places a pattern and the frame after it, one that clears a pattern
// behind the camera, one in which a spawn point fills late as the hero passes it, and every other
// frame), and the share of the physics' fixed step spent outside Box2D's world step. The time is
// the frames' own (not this loop's bookkeeping), with their median, slow tail and the core check
// of FrameTimes.h beside the mean.
#include "bench/support/CountingAllocator.h"
#include "bench/support/FrameTimes.h"
#include "bench/support/RunScene.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "game/world/PlatformsController.h"
#include "game/world/SpawnController.h"

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace engine;

int PatternsPlaced(const PlatformsController& track) {
    const auto& placed = track.placedByDifficulty();
    return std::accumulate(placed.begin(), placed.end(), 0);
}

int SpawnedPickUps() {
    const SpawnController* spawner = SpawnController::GetInstance();
    return spawner != nullptr ? spawner->spawnedCount() : 0;
}

/// The kinds of frame the allocations are split by; a frame that is several counts as the first.
enum FrameKind { kPlacing, kClearing, kLateSpawn, kOrdinary, kKinds };
constexpr std::array<const char*, kKinds> kKindNames{"placing", "clearing", "late_spawn", "ordinary"};

struct KindCount {
    std::uint64_t frames = 0;
    std::uint64_t allocations = 0;
    std::uint64_t framesAllocating = 0;
};

void RunFrames(benchmark::State& state, bool drawn) {
    const auto dataDir = std::filesystem::temp_directory_path() / "pawbolt-bench-run";
    Physics2DModule* physics = nullptr;
    if (std::string error = bench_support::StartRunScene(dataDir, drawn, &physics); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto* track = GameObject::FindObjectOfType<PlatformsController>();
    if (track == nullptr) {
        state.SkipWithError("the run scene has no track");
        return;
    }

    std::array<KindCount, kKinds> kinds{};
    bool placedLastFrame = false;
    std::int64_t draws = 0, cached = 0, resampled = 0;
    bench_support::FrameTimes times(static_cast<std::size_t>(state.max_iterations));
    physics->SetProfiling(true);
    for (auto _ : state) {
        const int placedBefore = PatternsPlaced(*track);
        const std::size_t onTrackBefore = track->existingPatterns().size();
        const int spawnedBefore = SpawnedPickUps();
        const std::uint64_t before = bench_support::AllocationCount();
        bench_support::g_trace.store(true); // the frame only, for a breakpoint in the allocator
        const auto start = bench_support::FrameTimes::Clock::now();
        Application::RunFrame();
        const auto end = bench_support::FrameTimes::Clock::now();
        bench_support::g_trace.store(false);
        // The benchmark's time is the frame's alone, not the bookkeeping around it.
        const double us = bench_support::FrameTimes::Micros(start, end);
        state.SetIterationTime(us * 1e-6);
        times.Add(us);
        const std::uint64_t allocations = bench_support::AllocationCount() - before;
        draws += Graphics::drawCount(); // the counts of the frame just drawn
        cached += Graphics::cacheHitCount();
        resampled += Graphics::cacheBuildCount();
        const int placedNow = PatternsPlaced(*track);
        const bool placed = placedNow != placedBefore;
        const bool cleared = static_cast<int>(track->existingPatterns().size()) - (placedNow - placedBefore) <
                             static_cast<int>(onTrackBefore);
        // A placed pattern's parts start (and set off their tweens) in the frame after. Pick-ups a
        // placed pattern fills count with the placing; the others filled late, on the hero's way.
        const FrameKind kind = placed || placedLastFrame           ? kPlacing
                               : cleared                           ? kClearing
                               : SpawnedPickUps() != spawnedBefore ? kLateSpawn
                                                                   : kOrdinary;
        placedLastFrame = placed;
        KindCount& k = kinds[kind];
        ++k.frames;
        k.allocations += allocations;
        k.framesAllocating += allocations > 0 ? 1 : 0;
    }
    const Physics2DProfile p = physics->profile();
    physics->SetProfiling(false);
    const auto perFrame = [](std::uint64_t count, std::uint64_t frames) {
        return frames > 0 ? static_cast<double>(count) / static_cast<double>(frames) : 0.0;
    };
    std::uint64_t frames = 0, allocations = 0;
    for (int i = 0; i < kKinds; ++i) {
        const KindCount& k = kinds[static_cast<std::size_t>(i)];
        const std::string name = kKindNames[static_cast<std::size_t>(i)];
        state.counters[name + "_frames"] = static_cast<double>(k.frames);
        state.counters[name + "_allocs_per_frame"] = perFrame(k.allocations, k.frames);
        state.counters[name + "_frames_allocating"] = static_cast<double>(k.framesAllocating);
        frames += k.frames;
        allocations += k.allocations;
    }
    state.counters["allocs_per_frame"] = perFrame(allocations, frames);
    times.Report(state, "frame", drawn ? "BM_RunFrameDrawn" : "BM_RunFrame");
    if (p.steps > 0 && p.worldStepSeconds > 0.0) {
        const double worldUs = p.worldStepSeconds / static_cast<double>(p.steps) * 1e6;
        const double fixedUs = p.fixedStepSeconds / static_cast<double>(p.steps) * 1e6;
        state.counters["world_step_us"] = worldUs;
        state.counters["fixed_step_us"] = fixedUs;
        state.counters["physics_overhead_pct"] = (fixedUs - worldUs) / worldUs * 100.0;
    }
    if (drawn) {
        state.counters["draws_per_frame"] = perFrame(static_cast<std::uint64_t>(draws), frames);
        state.counters["cached_per_frame"] = perFrame(static_cast<std::uint64_t>(cached), frames);
        state.counters["resampled_per_frame"] = perFrame(static_cast<std::uint64_t>(resampled), frames);
    }
    bench_support::StopRunScene(dataDir);
}

void BM_RunFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_RunFrameDrawn(benchmark::State& state) { RunFrames(state, true); }

/// The first 300 frames of the run scene, cold (1280x720, offscreen): the frame that first draws
/// the scene (the slowest of the first five: it makes the pictures it shows) by itself, then the
/// slowest of the frames after it, while the worker pool finishes the parts of the big pictures
/// the first drawing did not show. A frame that has to make such a part itself shows as a spike
/// in max_later_frame_ms.
void BM_RunStartDrawn(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "pawbolt-bench-run-start";
    double first = 0.0, firstAt = 0.0, slowest = 0.0, slowestAt = 0.0, medianLater = 0.0;
    std::vector<double> frameMs;
    for (auto _ : state) {
        if (std::string error = bench_support::StartRunSceneCold(dataDir, true); !error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        frameMs.clear();
        for (int i = 0; i < 300; ++i) {
            const auto started = std::chrono::steady_clock::now();
            Application::RunFrame();
            frameMs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                    .count());
        }
        bench_support::StopRunScene(dataDir);
        const auto start = std::max_element(frameMs.begin(), frameMs.begin() + 5);
        first = *start;
        firstAt = static_cast<double>(start - frameMs.begin() + 1);
        const auto worst = std::max_element(start + 1, frameMs.end());
        slowest = *worst;
        slowestAt = static_cast<double>(worst - frameMs.begin() + 1);
        std::sort(start + 1, frameMs.end());
        medianLater = *(start + 1 + (frameMs.end() - start - 1) / 2);
    }
    state.counters["first_drawn_frame_ms"] = first;
    state.counters["first_drawn_frame_number"] = firstAt;
    state.counters["max_later_frame_ms"] = slowest;
    state.counters["max_later_frame_number"] = slowestAt;
    state.counters["median_later_frame_ms"] = medianLater;
}

BENCHMARK(BM_RunFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000)->UseManualTime();
BENCHMARK(BM_RunFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(3000)->UseManualTime();
BENCHMARK(BM_RunStartDrawn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

BENCHMARK_MAIN();
