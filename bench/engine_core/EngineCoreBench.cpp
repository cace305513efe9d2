// One frame of the bare loop over 1,000 objects with two trivial components each, and the heap
// allocations a steady-state frame makes (counted by replacing the global operator new).
#include "bench/support/CountingAllocator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace {

// Update is a single addition here and in Mover, so nearly all the measured time is the engine's
// own walk over objects and components.
class Spinner : public engine::Component {
public:
    void Update() override { angle += 1.0f; }
    float angle = 0.0f;
};

class Mover : public engine::Component {
public:
    void Update() override { ++ticks; }
    long ticks = 0;
};

// Builds the scene with the object count from Arg, warms it up, then lets the library choose how
// many single frames to time.
void BM_RunFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    engine::SceneManager::RegisterScene("Bench", [objects](engine::Scene&) {
        for (int i = 0; i < objects; ++i) {
            engine::GameObject* go = engine::GameObject::Create("obj");
            go->AddComponent<Spinner>();
            go->AddComponent<Mover>();
        }
    });
    engine::AppOptions options;
    options.headless = true;
    options.scene = "Bench";
    options.logLevel = engine::LogLevel::Error;
    if (!engine::Application::Init(options).ok()) {
        state.SkipWithError("engine did not start");
        return;
    }
    engine::Application::RunFrames(3); // Start calls and list growth happen here

    // Allocations are counted across the whole loop and averaged afterwards, so one allocation in
    // 1,000 frames shows as 0.001, not as zero.
    const std::uint64_t before = bench_support::AllocationCount();
    for (auto _ : state)
        engine::Application::RunFrame();
    const std::uint64_t allocations = bench_support::AllocationCount() - before;

    // kIsRate divides the count by the elapsed seconds and kInvert turns the result over, leaving
    // seconds per object. With 1,000 frames of 20 us over 1,000 objects, 0.02 s / 1,000,000 is 20
    // ns, which covers both components of an object.
    state.counters["ns_per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * objects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    engine::Application::Shutdown();
}

} // namespace

BENCHMARK(BM_RunFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
