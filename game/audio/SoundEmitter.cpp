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
