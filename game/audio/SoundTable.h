#pragma once

#include "engine/core/Result.h"
#include "game/audio/AudioSerializedProperty.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zorv::Audio {

class MixerSettings;

/// A scene's sound table (assets/data/sounds_<scene>.json): the definitions its holder plays.
///
///   { "CurrentSceneSounds": [
///       { "soundIdConsts": "ZezudJump", "clips": ["jump"], "soundGroup": "SFX",
///         "volumeDecibels": -12, "pitchMin": -1, "pitchMax": 1, "AllowMultiple": true },
///       { "soundIdConsts": "MainSceneBackground", "clips": ["music_run_1"], "soundGroup": "Music",
///         "loop": true, "InterpolateType": "SmoothStep", "StartSoundInterpolateTime": 1.5,
///         "StopSoundInterpolateTime": 1 } ] }
///
/// docs/sound.md lists every field. Reading checks each definition: a clip that does not exist, a
/// group the mixer settings do not configure, a repeated name, an unknown field or a value out of
/// range is an error naming the file, the entry and what was wrong; every bad entry is listed.
class SoundTable {
public:
    using Definitions = std::vector<std::shared_ptr<AudioSerializedProperty>>;

    /// Reads assets/<relativePath>, checking groups against the game's mixer settings.
    static engine::Result<Definitions> Load(const std::string& relativePath);
    /// Reads a table from text against the given mixer settings; clips come from SoundClips.
    static engine::Result<Definitions> Parse(std::string_view text, const std::string& source,
                                             const MixerSettings& mixer);
    /// The table of a scene: "data/sounds_<scene>.json".
    static std::string PathForScene(std::string_view sceneName);
};

} // namespace Zorv::Audio
