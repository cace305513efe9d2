/*
 * Picks the run music by drawing 0 or 1; the returned view refers to a constant, so later picks
 * leave it valid.
 */
#include "game/audio/MusicSounds.h"

#include "engine/core/Random.h"

namespace PawBolt::Sounds {

std::string_view MusicSounds::GetRandomMainSceneBacgroundMusic() {
    const std::string_view chosen =
        engine::Random::Range(0, 2) == 1 ? MainSceneBackgroundMusic2 : MainSceneBackgroundMusic;
    CurrentMainSceneBackgroundMusic = std::string(chosen);
    return chosen;
}

} // namespace PawBolt::Sounds
