#include "game/scenes/SceneRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

void RegisterGameScenes() {
    // A scene with nothing in it: smoke tests and timing of the bare frame loop.
    engine::SceneManager::RegisterScene("Empty", [](engine::Scene&) {});
    // The start-up scene is built by the start-up sequence; until it exists the game starts empty
    // and says so.
    engine::SceneManager::RegisterScene("Startup", [](engine::Scene&) {
        engine::Log::Warning("Startup: the sign-in sequence is not built yet; the scene is empty");
    });
}
