#include "engine/core/Application.h"
#include "game/scenes/SceneRegistry.h"

int main(int argc, char** argv) {
    RegisterGameScenes();
    return engine::Application::Run(argc, argv, "Startup");
}
