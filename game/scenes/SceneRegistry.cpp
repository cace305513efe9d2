#include "game/scenes/SceneRegistry.h"

#include "engine/core/CommandLine.h"
#include "engine/core/SceneManager.h"
#include "game/run/RunControls.h"
#include "game/scenes/ArtGalleryBuilder.h"
#include "game/scenes/MainSceneBuilder.h"

#include <charconv>
#include <string>

void RegisterGameScenes() {
    // A scene with nothing in it: smoke tests and timing of the bare frame loop.
    engine::SceneManager::RegisterScene("Empty", [](engine::Scene&) {});
    engine::SceneManager::RegisterScene("MainScene", BuildMainScene);
    // Every piece of art, and the hero's animations in each skin.
    engine::SceneManager::RegisterScene("ArtGallery", BuildArtGallery);
}

void RegisterGameOptions() {
    engine::ExtraOption skin;
    skin.name = "--skin";
    skin.valueName = "N";
    skin.help = "the hero's skin in the run: 0 orange tabby, 1 vampire, 2 masked hero, 3 white with a bow";
    skin.apply = [](std::string_view v) -> std::string {
        int n = -1;
        auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
        if (ec != std::errc() || ptr != v.data() + v.size() || n < 0 || n > 3)
            return "needs a skin number from 0 to 3, not '" + std::string(v) + "'";
        SetRunSkin(n);
        return {};
    };
    engine::CommandLine::AddOption(skin);

    engine::ExtraOption autoplay;
    autoplay.name = "--autoplay";
    autoplay.help = "let the game press the run controls by itself";
    autoplay.apply = [](std::string_view) -> std::string {
        RunControls::autoplay = true;
        return {};
    };
    engine::CommandLine::AddOption(autoplay);
}
