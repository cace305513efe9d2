/*
 * Plays one clip through a back end voice that is made only when Play or SetTime first needs it.
 * The setters keep their values in the source's own fields and pass them on only while a voice
 * exists, so EnsureVoice can bring a new voice up to date after AudioSystem has replaced the back
 * end. Gain takes its own path: PushGain works it out from the volume and the mixer group, on
 * changes here and once a frame from AudioSystem::Update.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSource::AudioSource() {
    // Room for any sound name, so that naming a reused voice again never allocates mid-run.
    _soundName.reserve(48);
    AudioSystem::Register(this);
}

AudioSource::~AudioSource() {
    ReleaseVoice();
    // AudioSystem holds raw pointers and would call into a dead object if this one stayed listed.
    AudioSystem::Unregister(this);
}

bool AudioSource::EnsureVoice() {
    if (_voice != 0)
        return true;
    AudioBackend& backend = AudioSystem::backend();
    _voice = backend.CreateVoice();
    if (_voice == 0)
        return false;
    backend.SetClip(_voice, _clip);
    backend.SetPitch(_voice, _pitch);
    backend.SetLoop(_voice, _loop);
    PushLabel();
    // The last pushed gain went to an earlier voice. Without this reset a source still at 0.5
    // would send nothing, and the new voice would keep its default gain.
    _pushedGain = -1.0f;
    PushGain();
    return true;
}

void AudioSource::ReleaseVoice() {
    if (_voice != 0)
        AudioSystem::backend().DestroyVoice(_voice);
    // Zero means no voice, so the destructor can follow OnDestroy without freeing it twice.
    _voice = 0;
}

void AudioSource::PushGain() {
    if (_voice == 0)
        return;
    const float gain = effectiveGain();
    if (gain != _pushedGain) {
        AudioSystem::backend().SetGain(_voice, gain);
        _pushedGain = gain;
    }
}

void AudioSource::PushLabel() {
    if (_voice != 0)
        AudioSystem::backend().SetVoiceLabel(_voice, _soundName,
                                             _output ? std::string_view(_output->path()) : "");
}

void AudioSource::SetSoundName(std::string_view name) {
    if (name == _soundName)
        return;
    _soundName = name;
    PushLabel();
}

float AudioSource::effectiveGain() const { return _output ? _volume * _output->chainGain() : _volume; }

void AudioSource::SetClip(std::shared_ptr<const AudioClip> clip) {
    _clip = std::move(clip);
    _warnedNoClip = false;
    if (_voice != 0)
        AudioSystem::backend().SetClip(_voice, _clip);
}

void AudioSource::SetVolume(float volume) {
    _volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    PushGain();
}

void AudioSource::SetPitch(float pitch) {
    // A non-finite pitch leaves the previous one in place, where SetVolume falls back to 0.
    if (!std::isfinite(pitch))
        return;
    _pitch = std::clamp(pitch, 0.01f, 4.0f);
    if (_voice != 0)
        AudioSystem::backend().SetPitch(_voice, _pitch);
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    if (_voice != 0)
        AudioSystem::backend().SetLoop(_voice, _loop);
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group) {
    // Compared before the move below, which empties `group`.
    const bool changed = group != _output;
    _output = std::move(group);
    if (changed)
        PushLabel();
    PushGain();
}

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + objectName() + "': cannot play a disabled audio source");
        return;
    }
    if (!_clip) {
        if (!_warnedNoClip)
            Log::Warning("AudioSource on '" + objectName() +
                         "': Play without a clip; the voice stays silent");
        // One warning per missing clip; SetClip allows the next.
        _warnedNoClip = true;
        return;
    }
    if (!EnsureVoice())
        return;
    // The group's gain may have changed since the last Update, and the null back end starts a
    // voice at the gain it holds at that moment.
    PushGain();
    AudioSystem::backend().Play(_voice);
}

void AudioSource::Pause() {
    if (_voice != 0)
        AudioSystem::backend().Pause(_voice);
}

void AudioSource::UnPause() {
    if (_voice != 0)
        AudioSystem::backend().Resume(_voice);
}

void AudioSource::Stop() {
    if (_voice != 0)
        AudioSystem::backend().Stop(_voice);
}

bool AudioSource::isPlaying() const {
    return _voice != 0 && AudioSystem::backend().State(_voice) == VoiceState::Playing;
}

bool AudioSource::isPaused() const {
    return _voice != 0 && AudioSystem::backend().State(_voice) == VoiceState::Paused;
}

float AudioSource::time() const {
    return _voice != 0 ? static_cast<float>(AudioSystem::backend().Time(_voice)) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (_clip && EnsureVoice())
        AudioSystem::backend().SetTime(_voice, seconds);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { ReleaseVoice(); }

} // namespace engine
