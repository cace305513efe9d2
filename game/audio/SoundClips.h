#pragma once

#include "engine/core/Result.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace engine {
class AudioClip;
}

namespace Zorv::Audio {

/// The game's sound files by name: "<name>.wav" in the sounds folder, where the build renders
/// the recipes of assets/sounds/. A clip is opened once per process and shared; its samples are
/// read when a voice first needs them.
/// Main thread only.
class SoundClips {
public:
    /// The setting "audio.soundsDir" when given (relative paths are taken from the current
    /// folder), else the folder the build rendered the sounds into.
    static std::filesystem::path Directory();

    /// The clip called `name` (letters, digits, '_' and '-' only). An error names the clip, the
    /// file and the reason.
    static engine::Result<std::shared_ptr<const engine::AudioClip>> Load(std::string_view name);

    /// Forgets the clips read so far (tests).
    static void Clear();
};

} // namespace Zorv::Audio
