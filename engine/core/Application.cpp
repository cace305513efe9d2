// One frame, in this order (Application::RunFrame):
//   1. platform events -> input; pointer events to the UI            (modules: PollEvents)
//   2. clocks: unscaled delta (real, or the fixed headless step), clamped to 1/3 s;
//      scaled delta = unscaled x Time::timeScale
//   3. Start for components enabled since the last frame
//   4. fixed steps while the scaled accumulator holds a step (0.02 s): FixedUpdate, then the
//      physics (modules: FixedStep: transforms -> bodies, step, bodies -> transforms, contact
//      and trigger callbacks), then WaitForFixedUpdate routines; none while the time scale is 0
//   5. Update; routines whose wait is over; tweens (modules: AfterUpdate); main-thread tasks
//   6. LateUpdate; animation and armature evaluation (modules: Animate)
//   7. render: world cameras, then canvases (modules: Render)
//   8. end-of-frame routines (modules: EndOfFrame); deferred destruction; a requested scene
//      switch takes effect
//
// A held frame (Application::Hold: a full-screen activity such as an ad covers the game, the way
// a phone pauses a game under an ad's activity) runs instead:
//   1. platform events -> input (modules: PollEvents; the interface sends no pointer events)
//   2. main-thread tasks
//   3. the holder's own frame on the real frame delta (modules: HeldFrame)
//   4. render (modules: Render), then the end-of-frame hooks (modules: EndOfFrame: screenshots)
// The game's clocks, Start, fixed steps, Update, routines, tweens, LateUpdate, animation,
// deferred destruction and scene switches wait: game time, Time::timeScale and frameCount stay
// as they were, and the first frame after the hold gets an ordinary one-frame delta.
#include "engine/core/Application.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Random.h"
#include "engine/core/Report.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/io/Paths.h"
#include "engine/io/PlayerPrefs.h"
#include "engine/io/Settings.h"
#include "engine/tasks/MainThread.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

struct AppState {
    AppOptions options;
    std::vector<std::unique_ptr<EngineModule>> modules;
    bool initialised = false;
    int exitCode = 0;
    int targetFrameRate = 60;
    double accumulator = 0.0;
    Clock::time_point start = Clock::now();
    Clock::time_point lastFrame = Clock::now();
    bool firstFrame = true;
    int holds = 0;
    std::int64_t loopFrames = 0;
    double heldSeconds = 0.0;
};

AppState& S() {
    static AppState s;
    return s;
}

std::atomic<bool> g_quit{false};

void OnSignal(int) { g_quit.store(true); }

bool HasDisplay() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v != nullptr && *v != '\0')
            return true;
    return false;
}

} // namespace

Status Application::Init(const AppOptions& options) {
    AppState& s = S();
    s.options = options;
    g_quit.store(false);
    s.exitCode = 0;
    Log::SetLevel(options.logLevel);
    MainThread::BindToCurrentThread();

    if (!options.dataDir.empty())
        Paths::SetDataDir(options.dataDir);
    const std::filesystem::path base = Paths::Asset("data/settings.json");
    if (Status loaded = Settings::Load(base, options.settingsFile); !loaded.ok())
        return Status::Fail(loaded.error() + " (the settings come from " + base.string() +
                            (options.settingsFile.empty() ? "" : " and " + options.settingsFile) + ")");

    Time::Reset();
    s.accumulator = 0.0;
    s.start = s.lastFrame = Clock::now();
    s.firstFrame = true;
    if (options.seed) {
        Random::InitState(*options.seed);
        WallClock::SetFixed(WallClock::StartTicksForSeed(*options.seed));
    } else {
        Random::InitState(static_cast<std::uint32_t>(WallClock::UtcNowTicks()));
    }

    for (auto& m : s.modules) {
        if (Status st = m->Init(options); !st.ok())
            return Status::Fail(std::string(m->moduleName()) + ": " + st.error());
    }
    s.initialised = true;
    if (!options.scene.empty() && !SceneManager::LoadSceneNow(options.scene))
        return Status::Fail("unknown scene '" + options.scene + "'");
    return Status::Ok();
}

void Application::RunFrame() {
    AppState& s = S();
    const auto& modules = s.modules;
    ++s.loopFrames;
    if (s.holds > 0) {
        RunHeldFrame();
        return;
    }

    // 1. Platform events.
    for (auto& m : modules)
        m->PollEvents();

    // 2. Clocks.
    double realtime = 0.0;
    float unscaled = 0.0f;
    const Clock::time_point now = Clock::now();
    if (s.options.headless) {
        unscaled = static_cast<float>(s.options.fixedDt);
        realtime = Time::unscaledTime() + std::min<double>(unscaled, Time::maximumDeltaTime());
    } else {
        unscaled = s.firstFrame ? 0.0f : std::chrono::duration<float>(now - s.lastFrame).count();
        // Held time is not the game's: real time since start-up leaves it out.
        realtime = std::chrono::duration<double>(now - s.start).count() - s.heldSeconds;
    }
    s.firstFrame = false;
    s.lastFrame = now;
    Time::BeginFrame(unscaled, realtime);
    WallClock::Advance(Time::unscaledDeltaTime());

    // 3. Start.
    PlayerLoop::RunStarts();

    // 4. Fixed steps.
    if (Time::timeScale() > 0.0f) {
        s.accumulator += Time::deltaTime();
        const double step = Time::fixedDeltaTime();
        while (s.accumulator + 1e-9 >= step) {
            s.accumulator -= step;
            Time::BeginFixedStep();
            PlayerLoop::RunFixedUpdates();
            for (auto& m : modules)
                m->FixedStep();
            Time::EndFixedStep();
            RoutineScheduler::RunFixedPass();
        }
    }

    // 5. Update, routines, tweens, main-thread tasks.
    PlayerLoop::RunUpdates();
    RoutineScheduler::RunUpdatePass();
    for (auto& m : modules)
        m->AfterUpdate();
    MainThread::Drain();

    // 6. LateUpdate, animation.
    PlayerLoop::RunLateUpdates();
    for (auto& m : modules)
        m->Animate();

    // 7. Render.
    for (auto& m : modules)
        m->Render();

    // 8. End of frame.
    RoutineScheduler::RunEndOfFramePass();
    for (auto& m : modules)
        m->EndOfFrame();
    PlayerLoop::RunDeferredDestroys();
    SceneManager::ProcessPendingLoads();
}

void Application::RunHeldFrame() {
    AppState& s = S();
    const auto& modules = s.modules;
    for (auto& m : modules)
        m->PollEvents();
    const Clock::time_point now = Clock::now();
    float delta = static_cast<float>(s.options.fixedDt);
    if (!s.options.headless) {
        delta = s.firstFrame ? 0.0f : std::chrono::duration<float>(now - s.lastFrame).count();
        s.heldSeconds += delta;
    }
    delta = std::min(delta, Time::maximumDeltaTime());
    s.firstFrame = false;
    s.lastFrame = now;
    WallClock::Advance(delta);
    MainThread::Drain();
    for (auto& m : modules)
        m->HeldFrame(delta);
    for (auto& m : modules)
        m->Render();
    for (auto& m : modules)
        m->EndOfFrame();
}

void Application::Hold() { ++S().holds; }

void Application::Release() {
    AppState& s = S();
    if (s.holds > 0)
        --s.holds;
}

bool Application::isHeld() { return S().holds > 0; }

std::int64_t Application::loopFrameCount() { return S().loopFrames; }

void Application::RunFrames(int count) {
    for (int i = 0; i < count && !isQuitting(); ++i)
        RunFrame();
}

void Application::Shutdown() {
    AppState& s = S();
    for (auto it = s.modules.rbegin(); it != s.modules.rend(); ++it)
        (*it)->Shutdown();
    RoutineScheduler::Reset();
    SceneManager::UnloadAll();
    PlayerLoop::Reset();
    MainThread::Reset();
    PlayerPrefs::Close();
    WallClock::Reset();
    Time::Reset();
    s.holds = 0;
    s.loopFrames = 0;
    s.heldSeconds = 0.0;
    s.initialised = false;
}

void Application::Quit(int exitCode) {
    S().exitCode = exitCode;
    g_quit.store(true);
}

bool Application::isQuitting() { return g_quit.load(); }

int Application::targetFrameRate() { return S().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

bool Application::isHeadless() { return S().options.headless; }

const AppOptions& Application::options() { return S().options; }

void Application::AddModule(std::unique_ptr<EngineModule> module) {
    S().modules.push_back(std::move(module));
}

void Application::ClearModules() { S().modules.clear(); }

std::vector<EngineModule*> Application::ModuleList() {
    std::vector<EngineModule*> out;
    for (auto& m : S().modules)
        out.push_back(m.get());
    return out;
}

bool Application::WriteReport(const std::string& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (out)
        out << Report::Build().dump(2) << "\n";
    if (!out) {
        Log::Error("cannot write the report to '" + file + "'");
        return false;
    }
    return true;
}

int Application::Run(int argc, char** argv, std::string defaultScene) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    Result<AppOptions> parsed = CommandLine::Parse(args);
    if (!parsed.ok()) {
        std::cerr << "pawbolt: " << parsed.error() << "\n\n" << CommandLine::Usage();
        return 2;
    }
    AppOptions options = std::move(parsed.value());
    if (options.help) {
        std::cout << CommandLine::Usage();
        return 0;
    }
    if (options.scene.empty())
        options.scene = std::move(defaultScene);
    if (!SceneManager::HasScene(options.scene)) {
        std::string known;
        for (const std::string& n : SceneManager::SceneNames())
            known += (known.empty() ? "" : ", ") + n;
        std::cerr << "pawbolt: unknown scene '" << options.scene << "' (scenes: " << known << ")\n\n"
                  << CommandLine::Usage();
        return 2;
    }
    if (!options.headless && !HasDisplay()) {
        std::cerr << "pawbolt: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "run with --headless to play without a window\n";
        return 1;
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (Status st = Init(options); !st.ok()) {
        Log::Error("start-up failed: " + st.error());
        Shutdown();
        ClearModules();
        return 1;
    }

    AppState& s = S();
    Clock::time_point nextFrame = Clock::now();
    // Held frames count too: --frames bounds the loop, not the game's own frames.
    while (!isQuitting() && (options.frames == 0 || s.loopFrames < options.frames)) {
        RunFrame();
        if (!options.headless && s.targetFrameRate > 0) {
            nextFrame += std::chrono::microseconds(1'000'000 / s.targetFrameRate);
            const Clock::time_point t = Clock::now();
            if (nextFrame > t)
                std::this_thread::sleep_until(nextFrame);
            else
                nextFrame = t; // fell behind: do not try to catch up
        }
    }

    bool reportOk = true;
    if (!options.reportFile.empty())
        reportOk = WriteReport(options.reportFile);
    Shutdown();
    // Modules go while the process's other statics still exist (their destructors use them).
    ClearModules();
    return s.exitCode != 0 ? s.exitCode : (reportOk ? 0 : 1);
}

} // namespace engine
