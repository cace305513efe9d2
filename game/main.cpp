#include "engine/ads/AdsModule.h"
#include "engine/anim/AnimationModules.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Application.h"
#include "engine/net/NetModule.h"
#include "engine/physics/Physics2DModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UIModule.h"
#include "game/cloud/CloudModule.h"
#include "game/scenes/SceneRegistry.h"

#include <memory>

int main(int argc, char** argv) {
    engine::RegisterRenderOptions();
    engine::RegisterAudioOptions();
    engine::RegisterNetOptions();
    engine::RegisterAdsOptions();
    ZorvGames::PlayerSystem::Firebase::RegisterCloudOptions();
    engine::AddInterfaceModules(); // input, rendering, interface
    engine::Application::AddModule(std::make_unique<engine::Physics2DModule>());
    engine::AddAnimationModules();
    engine::Application::AddModule(std::make_unique<engine::AudioModule>());
    // Before the net module: it starts the embedded cloud and names the host the net module checks.
    engine::Application::AddModule(std::make_unique<ZorvGames::PlayerSystem::Firebase::CloudModule>());
    engine::Application::AddModule(std::make_unique<engine::NetModule>());
    engine::Application::AddModule(std::make_unique<engine::AdsModule>()); // draws above the canvases
    RegisterGameOptions();
    RegisterGameScenes();
    // The start-up scene comes first; it loads the menus, and the menus start runs.
    return engine::Application::Run(argc, argv, "Startup");
}
