#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/net/NetModule.h"
#include "game/scenes/SceneRegistry.h"

#include <memory>

int main(int argc, char** argv) {
    engine::RegisterAudioOptions();
    engine::RegisterNetOptions();
    engine::Application::AddModule(std::make_unique<engine::AudioModule>());
    engine::Application::AddModule(std::make_unique<engine::NetModule>());
    RegisterGameScenes();
    return engine::Application::Run(argc, argv, "Startup");
}
