#pragma once

#include <string>
#include <string_view>

namespace PawBolt::Sounds {

/// The names of the game's music, and the run music chosen last.
class MusicSounds {
public:
    static constexpr std::string_view FrontendBackgroundMusic = "FrontendBackground";
    static constexpr std::string_view MainSceneBackgroundMusic = "MainSceneBackground";
    static constexpr std::string_view MainSceneBackgroundMusic2 = "MainSceneBackground2";

    /// The run music chosen last; empty until one is chosen. Kept for the life of the process.
    static inline std::string CurrentMainSceneBackgroundMusic;

    /// One of the two run musics, with equal chance (the engine's seeded random generator);
    /// also stored in CurrentMainSceneBackgroundMusic.
    static std::string_view GetRandomMainSceneBacgroundMusic();
};

} // namespace PawBolt::Sounds
