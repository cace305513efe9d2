// The real run scene, played by the reference autopilot from a fixed seed: the whole frame (input,
// physics, the hero, the camera, the track, animation, sound, interface and, in the drawn variant,
// offscreen drawing at 1280x720). Reports milliseconds per frame and heap allocations per frame,
// split between the frames that place or clear a pattern and the frame after (they build, start
// and destroy scene objects) and all the other frames, which should allocate nothing.
#include "bench/support/CountingAllocator.h"
#include "bench/support/RunScene.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/render/Graphics.h"
#include "game/world/PlatformsController.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <numeric>

namespace {

using namespace engine;

int PatternsPlaced(const PlatformsController& track) {
    const auto& placed = track.placedByDifficulty();
    return std::accumulate(placed.begin(), placed.end(), 0);
}

void RunFrames(benchmark::State& state, bool drawn) {
    const auto dataDir = std::filesystem::temp_directory_path() / "pawbolt-bench-run";
    if (std::string error = bench_support::StartRunScene(dataDir, drawn); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto* track = GameObject::FindObjectOfType<PlatformsController>();
    if (track == nullptr) {
        state.SkipWithError("the run scene has no track");
        return;
    }

    std::uint64_t patternFrames = 0, patternAllocations = 0;
    std::uint64_t otherFrames = 0, otherAllocations = 0, otherFramesAllocating = 0;
    bool changedLastFrame = false;
    std::int64_t draws = 0, cached = 0, resampled = 0;
    for (auto _ : state) {
        const int placedBefore = PatternsPlaced(*track);
        const std::size_t onTrackBefore = track->existingPatterns().size();
        const std::uint64_t before = bench_support::AllocationCount();
        Application::RunFrame();
        const std::uint64_t allocations = bench_support::AllocationCount() - before;
        draws += Graphics::drawCount(); // the counts of the frame just drawn
        cached += Graphics::cacheHitCount();
        resampled += Graphics::cacheBuildCount();
        const bool changed =
            PatternsPlaced(*track) != placedBefore || track->existingPatterns().size() != onTrackBefore;
        // A placed pattern's parts start (and set off their tweens) in the frame after.
        const bool patternFrame = changed || changedLastFrame;
        changedLastFrame = changed;
        if (patternFrame) {
            ++patternFrames;
            patternAllocations += allocations;
        } else {
            ++otherFrames;
            otherAllocations += allocations;
            otherFramesAllocating += allocations > 0 ? 1 : 0;
        }
    }
    const auto perFrame = [](std::uint64_t count, std::uint64_t frames) {
        return frames > 0 ? static_cast<double>(count) / static_cast<double>(frames) : 0.0;
    };
    state.counters["pattern_frames"] = static_cast<double>(patternFrames);
    state.counters["allocs_per_pattern_frame"] = perFrame(patternAllocations, patternFrames);
    state.counters["other_frames"] = static_cast<double>(otherFrames);
    state.counters["allocs_per_other_frame"] = perFrame(otherAllocations, otherFrames);
    state.counters["other_frames_allocating"] = static_cast<double>(otherFramesAllocating);
    if (drawn) {
        const double frames = static_cast<double>(patternFrames + otherFrames);
        state.counters["draws_per_frame"] = static_cast<double>(draws) / frames;
        state.counters["cached_per_frame"] = static_cast<double>(cached) / frames;
        state.counters["resampled_per_frame"] = static_cast<double>(resampled) / frames;
    }
    bench_support::StopRunScene(dataDir);
}

void BM_RunFrame(benchmark::State& state) { RunFrames(state, false); }
void BM_RunFrameDrawn(benchmark::State& state) { RunFrames(state, true); }

BENCHMARK(BM_RunFrame)->Unit(benchmark::kMicrosecond)->Iterations(20000);
BENCHMARK(BM_RunFrameDrawn)->Unit(benchmark::kMillisecond)->Iterations(3000);

} // namespace

BENCHMARK_MAIN();
