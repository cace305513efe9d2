// Where a not-drawn run frame goes: the same run scene and autopilot as BM_RunFrame, and after
// each frame the autopilot's look at the track and the interface layout replayed on their own
// (the sensing on a copy of the sensor as it stood before the frame, the planning with the
// frame's own question, the layout as the next frame would start it). Reports microseconds per
// frame for the whole frame and for each part (the whole frame's median and core check too, see
// FrameTimes.h), and the sensor's ray casts and the plans tried.
#include "bench/support/FrameTimes.h"
#include "bench/support/RunScene.h"
#include "engine/core/Application.h"
#include "engine/ui/UIModule.h"
#include "game/autopilot/Autopilot.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::micro>(to - from).count();
}

void BM_RunFrameParts(benchmark::State& state) {
    const auto dataDir = std::filesystem::temp_directory_path() / "pawbolt-bench-run-parts";
    if (std::string error = bench_support::StartRunScene(dataDir, false); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto* ui = Application::GetModule<UIModule>();
    double frame = 0.0, sense = 0.0, plan = 0.0, layout = 0.0;
    bench_support::FrameTimes times(static_cast<std::size_t>(state.max_iterations));
    long long frames = 0, sensed = 0, planned = 0, rays = 0, plans = 0;
    for (auto _ : state) {
        const Autopilot* pilot = Autopilot::Instance();
        TrackSensor before = pilot != nullptr ? pilot->sensor() : TrackSensor{};
        const auto t0 = Clock::now();
        Application::RunFrame();
        const auto t1 = Clock::now();
        frame += Micros(t0, t1);
        times.Add(Micros(t0, t1));
        ++frames;
        pilot = Autopilot::Instance();
        if (pilot == nullptr)
            continue;
        const Autopilot::Look& look = pilot->lastLook();
        if (look.sensed) {
            const auto s0 = Clock::now();
            before.Sense(look.heroPos, look.dt);
            sense += Micros(s0, Clock::now());
            rays += before.raysLastSense();
            ++sensed;
        }
        if (look.planned) {
            const auto p0 = Clock::now();
            const RunPlanner::Decision d =
                pilot->planner().Decide(pilot->sensor(), look.snapshot, look.actionDelay, look.hint);
            plan += Micros(p0, Clock::now());
            benchmark::DoNotOptimize(d);
            plans += d.simulated;
            ++planned;
        }
        if (ui != nullptr) {
            const auto l0 = Clock::now();
            ui->UpdateLayout();
            layout += Micros(l0, Clock::now());
        }
    }
    const auto perFrame = [&](double v) { return frames > 0 ? v / static_cast<double>(frames) : 0.0; };
    state.counters["frame_us"] = perFrame(frame);
    times.Report(state, "frame", "BM_RunFrameParts");
    state.counters["sense_us"] = perFrame(sense);
    state.counters["plan_us"] = perFrame(plan);
    state.counters["layout_us"] = perFrame(layout);
    state.counters["sensed_frames"] = static_cast<double>(sensed);
    state.counters["rays_per_sense"] =
        sensed > 0 ? static_cast<double>(rays) / static_cast<double>(sensed) : 0.0;
    state.counters["plans_per_frame"] =
        planned > 0 ? static_cast<double>(plans) / static_cast<double>(planned) : 0.0;
    bench_support::StopRunScene(dataDir);
}

BENCHMARK(BM_RunFrameParts)->Unit(benchmark::kMicrosecond)->Iterations(20000);

} // namespace
