#pragma once

#include "game/audio/Interpolator.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

namespace Zorv::Audio {

namespace Hidden {
class SoundEmitter;
}

/// The definition of one playable sound as the game uses it at run time. The sound tables of the
/// scenes (assets/data/sounds_<scene>.json, read by SoundTable) are lists of these. Definitions
/// are shared (std::shared_ptr) between the table that holds them and the voices that play them,
/// so a sound keeps its definition when its scene's table goes away (music across scenes).
struct AudioSerializedProperty {
    /// Authoring bookkeeping, not read at run time.
    std::string GUID_OBJECT;
    bool dirty = false;
    /// The variants; one is chosen at random for each play.
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    /// The fade curve; None means no fades.
    Interpolator::CurveType InterpolateType = Interpolator::CurveType::None;
    /// Fade-in and fade-out durations, seconds.
    float StartSoundInterpolateTime = 1.0f;
    float StopSoundInterpolateTime = 1.0f;
    /// Volume in decibels on the scale of the sound's group (see SoundSystem's decibel mapping).
    float volumeDecibels = 0.0f;
    /// Random pitch range in semitones; both 0 means no pitch change.
    float pitchMin = 0.0f;
    float pitchMax = 0.0f;
    bool loop = false;
    /// The mixer group the sound plays in ("SFX", "Music").
    std::string soundGroup;
    /// The voice most recently started for this definition (set at run time; observed, owned by
    /// the sound system's pool).
    Hidden::SoundEmitter* emmiter = nullptr;
    /// Whether a second copy may start while one is playing.
    bool AllowMultiple = false;
    /// The sound's name, by which the game plays it.
    std::string soundIdConsts;
};

} // namespace Zorv::Audio
