#pragma once

#include "engine/core/Ref.h"
#include "game/audio/AudioSerializedProperty.h"
#include "game/audio/Interpolator.h"

#include <memory>

namespace engine {
class AudioSource;
}

namespace Zorv::Audio::Hidden {

/// One pooled voice of the sound system (SoundSystem::SoundEmitter): the platform voice on its
/// child object, what it plays and its fade. Owned by the sound system's pool.
class SoundEmitter {
public:
    /// The voice, on a child object of the sound system named "SoundSystemSource" + index.
    engine::Ref<engine::AudioSource> source;
    /// What the voice plays; empty when idle.
    std::shared_ptr<AudioSerializedProperty> soundDef;
    /// The voice's fade; type None and all values 0 when made.
    Interpolator interpolateTo;
    /// The fade-out time copied from the definition when the sound started (seconds).
    float StopSoundInterpolateTime = 0.0f;

    /// The voice exists and is sounding; a paused voice is not playing.
    bool playing() const;
    bool paused() const { return _paused; }

    /// Resets the voice: stopped, loop off, volume 1, pitch 1, no clip, no definition, no fade.
    /// A paused voice that is reset is no longer paused (it would otherwise never be reused).
    void Kill();
    /// Whether Kill would change nothing: the voice is as Kill leaves it and nothing plays.
    bool AtRest() const;
    void Pause();
    void Unpause();

private:
    bool _paused = false;
};

} // namespace Zorv::Audio::Hidden
