#pragma once

// Starts the real run scene for a frame benchmark: the modules a run needs, headless, the
// reference autopilot with continues from seed 7, then the truck ride, the start of the run and
// 600 frames more, so that textures are drawn at their size and the scene's pools have grown.

#include "engine/anim/AnimationModules.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/input/InputModule.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UIModule.h"
#include "game/run/GameController.h"
#include "game/run/RunControls.h"
#include "game/scenes/SceneRegistry.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench_support {

/// Starts the run scene (its first frame not yet run); an empty string on success, else the
/// reason. `physicsOut`, when given, receives the physics module (owned by the application).
inline std::string StartRunSceneCold(const std::filesystem::path& dataDir, bool drawn,
                                     engine::Physics2DModule** physicsOut = nullptr) {
    using namespace engine;
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    RunControls::autoplay = true;
    RunControls::autoplayContinues = true;
    RenderOptions render;
    render.noRender = !drawn;
    render.width = 1280;
    render.height = 720;
    Application::AddModule(std::make_unique<InputModule>());
    Application::AddModule(std::make_unique<RenderModule>(render));
    Application::AddModule(std::make_unique<UIModule>());
    auto physicsModule = std::make_unique<Physics2DModule>();
    if (physicsOut != nullptr)
        *physicsOut = physicsModule.get();
    Application::AddModule(std::move(physicsModule));
    AddAnimationModules();
    Application::AddModule(std::make_unique<AudioModule>());
    RegisterGameScenes();
    AppOptions app;
    app.headless = true;
    app.seed = 7;
    app.dataDir = dataDir.string();
    app.scene = "MainScene";
    app.logLevel = LogLevel::Error;
    if (Status st = Application::Init(app); !st.ok())
        return st.error();
    return {};
}

/// Starts the run scene and plays it warm; an empty string on success, else the reason.
inline std::string StartRunScene(const std::filesystem::path& dataDir, bool drawn,
                                 engine::Physics2DModule** physicsOut = nullptr) {
    using namespace engine;
    if (std::string error = StartRunSceneCold(dataDir, drawn, physicsOut); !error.empty())
        return error;
    for (int i = 0; i < 3000; ++i) {
        const GameController* gc = GameController::GetInstance();
        if (gc != nullptr && gc->IsCameraFolloving() && i > 600)
            break;
        Application::RunFrame();
    }
    Application::RunFrames(600);
    return {};
}

/// Ends what StartRunScene started.
inline void StopRunScene(const std::filesystem::path& dataDir) {
    engine::Application::Shutdown();
    engine::Application::ClearModules();
    RunControls::autoplay = false;
    RunControls::autoplayContinues = false;
    std::filesystem::remove_all(dataDir);
}

} // namespace bench_support
