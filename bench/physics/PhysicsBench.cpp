// A run-like scene stepped for 3,000 fixed steps: one dynamic hero running right across 60 static
// platforms, 40 obstacle triggers and 150 pick-up triggers, jumping now and then. Reports, from the
// same run, the time inside Box2D's world step, the time of the engine's whole fixed step (sync in,
// world step, sync out, callbacks) and the heap allocations made per step.
#include "bench/support/CountingAllocator.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/physics/PlatformEffector2D.h"
#include "engine/physics/Rigidbody2D.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

namespace {

using namespace engine;

constexpr int kPlatforms = 60;
constexpr int kObstacles = 40;
constexpr int kPickUps = 150;
constexpr int kSteps = 3000;
constexpr int kWarmUpSteps = 300;
// Platforms are 4 units wide and laid end to end, so the track runs from x = 0 to 240.
constexpr float kTrackLength = 4.0f * kPlatforms;

// Shared by all Counter components and set to zero after the warm-up, so it covers the measured
// steps only.
std::uint64_t g_callbacks = 0;

/// Counts allocations inside the physics module's fixed step: one probe runs just before it and
/// one just after.
struct AllocationProbe final : EngineModule {
    // Chooses the role of the probe: true notes the allocation count, false takes the difference
    // and books it.
    bool before = true;
    // Static because the two probes are separate objects: the first writes start and the second
    // reads it within the same fixed step.
    static inline std::uint64_t start = 0;
    static inline std::uint64_t total = 0;
    static inline std::uint64_t worst = 0;
    static inline std::uint64_t steps = 0;
    const char* moduleName() const override { return "allocation probe"; }
    void FixedStep() override {
        const std::uint64_t now = bench_support::AllocationCount();
        if (before) {
            start = now;
            return;
        }
        const std::uint64_t made = now - start;
        total += made;
        worst = made > worst ? made : worst;
        ++steps;
    }
    // start is left alone, since the leading probe overwrites it before the next difference is
    // taken.
    static void Reset() { total = worst = steps = 0; }
};

/// Counts the callbacks it gets (the hero, its sensors and the pick-ups carry one).
class Counter final : public Component {
public:
    void OnCollisionEnter2D(const Collision2D&) override { ++g_callbacks; }
    void OnCollisionStay2D(const Collision2D&) override { ++g_callbacks; }
    void OnCollisionExit2D(const Collision2D&) override { ++g_callbacks; }
    void OnTriggerEnter2D(Collider2D&) override { ++g_callbacks; }
    void OnTriggerStay2D(Collider2D&) override { ++g_callbacks; }
    void OnTriggerExit2D(Collider2D&) override { ++g_callbacks; }
};

/// Runs right at 6 units per second by moving its transform, jumps now and then and starts the
/// track again at its end, as the game's hero does.
class Runner final : public Component {
public:
    Rigidbody2D* body = nullptr;
    void Update() override {
        transform().Translate({6.0f * Time::deltaTime(), 0.0f, 0.0f});
        // One lap from x = 2 to 236 is 234 units, or about 1,950 frames at 0.02 s each, so a long
        // run goes back to the start and meets the same triggers again.
        if (transform().position().x > kTrackLength - 4.0f)
            transform().SetPosition({2.0f, 1.5f, 0.0f});
        // Jump about every 1.5 s, from the ground only.
        if (++_frames - _lastJump > 75 && std::fabs(body->velocity().y) < 0.01f) {
            // The test above needs more than 75 frames since the last jump, 1.5 s at 0.02 s a
            // frame, and takes a vertical speed below 0.01 as standing.
            _lastJump = _frames;
            // Vertical speed is cleared and horizontal speed kept, so each jump begins from the
            // same state whatever small movement was left.
            body->SetVelocity({body->velocity().x, 0.0f});
            body->AddForce({0.0f, 700.0f});
        }
    }

private:
    int _frames = 0;
    int _lastJump = 0;
};

// Lays the track out by formula, with no random numbers, so each repetition steps the same scene.
// The hero comes last, with two child objects as its sensors.
void BuildScene(Scene&) {
    for (int i = 0; i < kPlatforms; ++i) {
        GameObject* platform = GameObject::Create("Platform");
        platform->SetLayer(8);
        // Centres lie at 4i + 2, so platform 0 covers x = 0 to 4 and the next begins where it
        // ends. With a height of 1 the tops are at y = 0.5.
        platform->transform().SetPosition({4.0f * static_cast<float>(i) + 2.0f, 0.0f, 0.0f});
        platform->AddComponent<BoxCollider2D>()->SetSize({4.0f, 1.0f});
        // Every fifth platform (i = 4, 9, up to 59) gets an effector, 12 of the 60.
        if (i % 5 == 4)
            platform->AddComponent<PlatformEffector2D>();
    }
    for (int i = 0; i < kObstacles; ++i) {
        GameObject* obstacle = GameObject::Create("Obstacle");
        obstacle->SetLayer(11);
        // Obstacles stand from x = 5 to 239, 6 apart, and reach from y = 0.7 to 1.7, in the way of
        // a hero on the ground. Being triggers, they report the overlap without stopping it.
        obstacle->transform().SetPosition({6.0f * static_cast<float>(i) + 5.0f, 1.2f, 0.0f});
        auto* box = obstacle->AddComponent<BoxCollider2D>();
        box->SetSize({0.6f, 1.0f});
        box->SetIsTrigger(true);
    }
    for (int i = 0; i < kPickUps; ++i) {
        GameObject* pickUp = GameObject::Create("PickUp");
        pickUp->SetLayer(12);
        // Pick-ups lie 1.6 apart from x = 1 to 239.4 and cycle through the heights 1.2, 1.7 and
        // 2.2.
        pickUp->transform().SetPosition(
            {1.6f * static_cast<float>(i) + 1.0f, 1.2f + 0.5f * static_cast<float>(i % 3), 0.0f});
        auto* circle = pickUp->AddComponent<CircleCollider2D>();
        circle->SetRadius(0.3f);
        circle->SetIsTrigger(true);
        pickUp->AddComponent<Counter>();
    }

    GameObject* hero = GameObject::Create("Hero");
    hero->SetLayer(9);
    // The same point that Runner returns to at the end of a lap, so later laps begin like the
    // first.
    hero->transform().SetPosition({2.0f, 1.5f, 0.0f});
    hero->AddComponent<BoxCollider2D>()->SetSize({0.8f, 1.2f});
    hero->AddComponent<Counter>();
    auto* rb = hero->AddComponent<Rigidbody2D>();
    // Keeps the box upright; otherwise contacts at the feet could tip it over.
    rb->SetFreezeRotation(true);
    rb->SetMass(2.0f);
    // body has to be set here, as Runner::Update uses it without a null check.
    hero->AddComponent<Runner>()->body = rb;
    GameObject* feet = GameObject::Create("Feet", &hero->transform());
    feet->SetLayer(9);
    // The circle reaches 0.9 below the hero's centre and the box only 0.6, so the feet meet the
    // ground first.
    feet->transform().SetLocalPosition({0.0f, -0.6f, 0.0f});
    feet->AddComponent<CircleCollider2D>()->SetRadius(0.3f);
    feet->AddComponent<Counter>();
    GameObject* magnet = GameObject::Create("Magnet", &hero->transform());
    magnet->SetLayer(14);
    auto* field = magnet->AddComponent<CircleCollider2D>();
    // The field is 4 units wide over pick-ups 1.6 apart, so on the ground it covers two or three
    // of them at a time and yields stay callbacks as well as enters and exits.
    field->SetRadius(2.0f);
    field->SetIsTrigger(true);
    magnet->AddComponent<Counter>();
}

void BM_RunLikeScene(benchmark::State& state) {
    const std::filesystem::path data = std::filesystem::temp_directory_path() / "pawbolt-bench-physics";
    SceneManager::RegisterScene("PhysicsBench", &BuildScene);
    auto physics = std::make_unique<Physics2DModule>();
    // Ownership moves to Application below, so this plain pointer is kept for profiling. It must
    // not be used after ClearModules.
    Physics2DModule* module = physics.get();
    auto before = std::make_unique<AllocationProbe>();
    auto after = std::make_unique<AllocationProbe>();
    after->before = false;
    // The order of these three calls matters: the probes measure the physics step only if one is
    // stepped just before it and the other just after.
    Application::AddModule(std::move(before));
    Application::AddModule(std::move(physics));
    Application::AddModule(std::move(after));

    AppOptions options;
    options.headless = true;
    options.fixedDt = 0.02; // one fixed step per frame
    options.scene = "PhysicsBench";
    options.dataDir = data.string();
    options.logLevel = LogLevel::Warning;
    if (Status st = Application::Init(options); !st.ok()) {
        state.SkipWithError(st.error().c_str());
        return;
    }
    Application::RunFrames(kWarmUpSteps); // contacts, pools and queues reach their working size

    // Profiling, the probe totals and the callback count all start together after the warm-up, so
    // that the per-step averages cover the same steps.
    module->SetProfiling(true);
    AllocationProbe::Reset();
    g_callbacks = 0;
    const std::uint64_t framesStart = bench_support::AllocationCount();
    for (auto _ : state)
        Application::RunFrames(kSteps);
    // Wider than the probes' total: this takes in everything a frame allocates, not just the
    // physics module's fixed step.
    const std::uint64_t frameAllocations = bench_support::AllocationCount() - framesStart;

    const Physics2DProfile p = module->profile();
    const double steps = static_cast<double>(p.steps);
    // Total seconds over steps, in microseconds: 0.03 s over 3,000 steps is 10 us.
    const double worldUs = p.worldStepSeconds / steps * 1e6;
    const double fixedUs = p.fixedStepSeconds / steps * 1e6;
    state.counters["steps"] = steps;
    state.counters["world_step_us"] = worldUs;
    state.counters["fixed_step_us"] = fixedUs;
    // Extra time relative to the world step: a fixed step of 12 us around a world step of 10 us
    // gives 20.
    state.counters["overhead_pct"] = (fixedUs - worldUs) / worldUs * 100.0;
    state.counters["allocs_per_step"] =
        static_cast<double>(AllocationProbe::total) / static_cast<double>(AllocationProbe::steps);
    state.counters["allocs_worst_step"] = static_cast<double>(AllocationProbe::worst);
    // Dividing by steps gives a per-frame figure only because fixedDt is chosen for one fixed step
    // per frame; another value would break this.
    state.counters["allocs_per_frame"] = static_cast<double>(frameAllocations) / steps;
    state.counters["callbacks_per_step"] = static_cast<double>(g_callbacks) / steps;

    Application::Shutdown();
    // The function runs once per repetition and adds its three modules each time, so the list has
    // to be emptied before the next one.
    Application::ClearModules();
    // With an error code, remove_all reports a failure through ec and does not throw, so a
    // leftover folder cannot end the benchmark.
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
}

} // namespace

BENCHMARK(BM_RunLikeScene)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
