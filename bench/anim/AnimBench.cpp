// A frame of animation work: 200 tweens, 20 armatures of 15 bones and 10 particle effects of 100
// particles, advanced for 3,000 frames; time per frame and heap allocations per frame (counted by
// replacing the global operator new).
#include "bench/support/CountingAllocator.h"
#include "bench/support/FrameTiming.h"
#include "engine/anim/AnimationModules.h"
#include "engine/anim/Armature.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <string>

namespace {

/// A chain of 15 bones, a slot on each, and a looping animation that keys every bone.
std::string FigureJson() {
    // Three JSON array or object bodies are grown side by side, one entry each per bone, and
    // joined into the full document only at the end. The i ? "," test puts a comma before every
    // entry but the first, so none trails.
    std::string bones, slots, tracks;
    for (int i = 0; i < 15; ++i) {
        const std::string name = "b" + std::to_string(i);
        // Bone 0 has no parent and is the root; each later bone hangs from the one before it. For
        // i = 1 this appends ,{"name":"b1","parent":"b0","x":0.1}.
        bones += std::string(i ? "," : "") + "{\"name\":\"" + name + "\"" +
                 (i ? ",\"parent\":\"b" + std::to_string(i - 1) + "\",\"x\":0.1" : "") + "}";
        slots += std::string(i ? "," : "") + "{\"name\":\"s" + std::to_string(i) + "\",\"bone\":\"" + name +
                 "\",\"display\":\"piece\"}";
        // The first and last rotation keys are both -10, so the turn joins up where the animation
        // wraps. The last key time, 1, must agree with the duration written below.
        tracks += std::string(i ? "," : "") + "\"" + name +
                  "\":{\"rotate\":[{\"time\":0,\"value\":-10,\"ease\":\"easeInOutSine\"},{\"time\":0.5,"
                  "\"value\":10}," +
                  "{\"time\":1,\"value\":-10}],\"translate\":[{\"time\":0,\"x\":0,\"y\":0},{\"time\":1,\"x\":"
                  "0,\"y\":0.1}]}";
    }
    // All 15 slots name the display "piece", so the default skin needs just this one image entry.
    return "{\"pixelsPerUnit\":100,\"bones\":[" + bones + "],\"slots\":[" + slots +
           "],\"skins\":{\"default\":{\"piece\":{\"image\":\"pickups/"
           "coin.svg\"}}},\"animations\":[{\"name\":\"Loop\","
           "\"duration\":1,\"playTimes\":0,\"bones\":{" +
           tracks + "}}]}";
}

// Parsing comes before the engine starts, so a malformed figure ends the benchmark with the
// parser's own message and nothing to shut down.
void BM_AnimationFrame(benchmark::State& state) {
    auto data = engine::ArmatureData::Parse(FigureJson(), "bench.json", nullptr);
    if (!data.ok()) {
        state.SkipWithError(data.error().c_str());
        return;
    }
    auto figure = data.value();
    // The builder captures figure by value and hands that one parsed result to all 20 armatures,
    // so the JSON is read once.
    engine::SceneManager::RegisterScene("AnimBench", [figure](engine::Scene&) {
        for (int i = 0; i < 200; ++i) {
            engine::GameObject* go = engine::GameObject::Create("tweened");
            engine::TweenOptions o;
            // Durations run from 0.5 s (i = 0) to 2.49 s (i = 199), which spreads the turning
            // points of the tweens over many frames.
            o.time = 0.5f + 0.01f * static_cast<float>(i);
            o.loopType = engine::LoopType::pingPong;
            o.easeType = engine::EaseType::easeInOutCubic;
            // Even indices move a transform and odd ones drive an empty callback, 100 of each, so
            // the second half costs little beyond the tween itself.
            if (i % 2 == 0)
                engine::Tween::MoveTo(*go, {5.0f, 1.0f, 0.0f}, o);
            else
                engine::Tween::ValueTo(*go, 0.0f, 1.0f, o, [](float) {});
        }
        for (int i = 0; i < 20; ++i) {
            auto* a = engine::GameObject::Create("figure")->AddComponent<engine::Armature>();
            a->SetData(figure);
            a->Play("Loop");
        }
        for (int i = 0; i < 10; ++i) {
            auto* ps = engine::GameObject::Create("effect")->AddComponent<engine::ParticleSystem>();
            ps->looping = true;
            ps->maxParticles = 100;
            // A lifetime of 1 s at 100 particles per second settles at about 100 alive, which is
            // also the cap set by maxParticles.
            ps->startLifetime = engine::MinMaxFloat(1.0f);
            ps->rateOverTime = 100.0f;
            ps->gravityModifier = 0.5f;
            ps->Play();
        }
    });
    // The module list is emptied first so that the frame holds the animation modules and no
    // others.
    engine::Application::ClearModules();
    engine::AddAnimationModules();
    engine::AppOptions options;
    options.headless = true;
    options.scene = "AnimBench";
    options.logLevel = engine::LogLevel::Error;
    if (!engine::Application::Init(options).ok()) {
        state.SkipWithError("engine did not start");
        return;
    }
    // Keep this ahead of the measurement: one-off growth counted there would be spread over the
    // frames as if each of them allocated.
    engine::Application::RunFrames(120); // particle buffers fill, lists settle

    bench_support::MeasureFrames(state, 3000);
    engine::Application::Shutdown();
    engine::Application::ClearModules();
}

} // namespace

// The frame count is passed to MeasureFrames, so the library is held to one iteration and does not
// choose a count of its own.
BENCHMARK(BM_AnimationFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
