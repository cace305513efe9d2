/*
 * Wraps one platform voice with its pause flag and fade state, tolerating a source whose object is
 * gone. Kill brings both halves back to one rest state, which AtRest tests for.
 */
#include "game/audio/SoundEmitter.h"

#include "engine/audio/AudioSource.h"

namespace Zorv::Audio::Hidden {

bool SoundEmitter::playing() const { return source && source->isPlaying(); }

void SoundEmitter::Kill() {
    if (engine::AudioSource* s = source.get()) {
        s->Stop();
        s->SetLoop(false);
        s->SetVolume(1.0f);
        s->SetPitch(1.0f);
        s->SetClip(nullptr);
    }
    soundDef.reset();
    StopSoundInterpolateTime = 0.0f;
    interpolateTo.Stop();
    _paused = false;
}

// Mirrors Kill field by field: a setting added to one must be added to the other, or Update skips
// a needed reset or repeats it each frame.
bool SoundEmitter::AtRest() const {
    if (_paused || soundDef || StopSoundInterpolateTime != 0.0f || !interpolateTo.IsStopped())
        return false;
    const engine::AudioSource* s = source.get();
    return s == nullptr || (s->clip() == nullptr && !s->loop() && s->volume() == 1.0f && s->pitch() == 1.0f &&
                            !s->isPlaying() && !s->isPaused());
}

void SoundEmitter::Pause() {
    _paused = true;
    if (engine::AudioSource* s = source.get())
        s->Pause();
}

void SoundEmitter::Unpause() {
    _paused = false;
    if (engine::AudioSource* s = source.get())
        s->UnPause();
}

} // namespace Zorv::Audio::Hidden
