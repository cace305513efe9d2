/*
 * Plays the game's voices through OpenAL. Open makes one context current, and the AL calls in the
 * other methods act on it until the destructor takes it down. A voice id leads through Find to a
 * slot holding an OpenAL source and the clip it plays; an id with no live source makes the call a
 * no-op, or gives a stopped or zero answer. SetClip gets samples from BufferFor, which shares one
 * AL buffer among the voices of a clip and sweeps out buffers of dead clips when it has to make a
 * new one.
 */
#include "engine/audio/OpenALAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <cmath>

namespace engine {
namespace {

ALCdevice* Device(void* d) { return static_cast<ALCdevice*>(d); }
ALCcontext* Context(void* c) { return static_cast<ALCcontext*>(c); }

} // namespace

Result<std::unique_ptr<OpenALAudioBackend>> OpenALAudioBackend::Open() {
    using R = Result<std::unique_ptr<OpenALAudioBackend>>;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr)
        return R::Fail("OpenAL could not open a sound output device");
    // The master stage on a device: OpenAL Soft's own output limiter, asked for explicitly (it
    // mixes the voices itself, so our MasterLimiter cannot sit after its mix). The mixer's design
    // headroom keeps it idle in normal play; see docs/sound.md.
    const bool limiter = alcIsExtensionPresent(device, "ALC_SOFT_output_limiter") == ALC_TRUE;
    // Key and value pairs ended by a zero. The list is passed only when the device has the
    // extension that defines the key; otherwise the context gets default attributes.
    const ALCint attributes[] = {ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE, 0};
    ALCcontext* context = alcCreateContext(device, limiter ? attributes : nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        // The error is read before the clean-up, since closing the device would leave nothing to
        // ask. A context that was created but could not be made current still has to be destroyed,
        // and before its device.
        const ALCenum err = alcGetError(device);
        if (context != nullptr)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return R::Fail("OpenAL could not start a context on the sound device (ALC error " +
                       std::to_string(err) + ")");
    }
    // The constructor is private, so make_unique cannot reach it. Once both handles are stored,
    // the destructor owns the device and the context.
    std::unique_ptr<OpenALAudioBackend> backend(new OpenALAudioBackend());
    backend->_device = device;
    backend->_context = context;
    if (const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER))
        backend->_deviceName = name;
    // Drops any error left from start-up, so that it is not blamed on a later call.
    alGetError();
    return R::Ok(std::move(backend));
}

// Order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
// first. Both need the context current, and a context must stop being current before it is
// destroyed.
OpenALAudioBackend::~OpenALAudioBackend() {
    for (Voice& v : _voices) {
        if (v.source != 0) {
            alSourceStop(v.source);
            alDeleteSources(1, &v.source);
        }
    }
    for (Buffer& b : _buffers)
        alDeleteBuffers(1, &b.buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(Context(_context));
    alcCloseDevice(Device(_device));
}

// Ids count from 1 so that 0 can mean no voice: id 3 is slot 2. The pointer goes into a vector
// that CreateVoice may grow, so do not keep it across that call.
OpenALAudioBackend::Voice* OpenALAudioBackend::Find(VoiceId voice) {
    if (voice == 0 || voice > _voices.size() || _voices[voice - 1].source == 0)
        return nullptr;
    return &_voices[voice - 1];
}

VoiceId OpenALAudioBackend::CreateVoice() {
    // OpenAL holds an error until it is read; clearing it here makes the check below speak for
    // alGenSources alone.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (const ALenum err = alGetError(); err != AL_NO_ERROR || source == 0) {
        Log::Warning("audio: OpenAL cannot make another voice (AL error " + std::to_string(err) +
                     "); the source stays silent");
        return 0;
    }
    // Pins the source to the listener with no distance falloff, so only the gain sets its
    // loudness.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    // Reuses the first freed slot before growing the vector, so a destroyed voice's id can come
    // back as a new voice. Callers must forget an id once they destroy it.
    auto slot = std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return v.source == 0; });
    if (slot == _voices.end())
        slot = _voices.insert(_voices.end(), Voice{});
    slot->source = source;
    slot->clip.reset();
    return static_cast<VoiceId>(slot - _voices.begin() + 1);
}

// Empties the slot but leaves it in place, so other ids keep their meaning. The clip's buffer
// stays cached until a later sweep finds the clip gone.
void OpenALAudioBackend::DestroyVoice(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, 0);
        alDeleteSources(1, &v->source);
        *v = Voice{};
    }
}

unsigned OpenALAudioBackend::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
    // The address alone is not enough: a new clip may be allocated where a dead one was. The
    // expiry check keeps it from getting the old clip's samples.
    for (const Buffer& b : _buffers)
        if (b.key == clip.get() && !b.clip.expired())
            return b.buffer;
    ReleaseUnusedBuffers();
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    const ALenum format = clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    const auto data = clip->data();
    // The size is in bytes, not samples; alBufferData copies them, so the buffer does not point
    // into the clip.
    alBufferData(buffer, format, data.data(), static_cast<ALsizei>(data.size_bytes()), clip->frequency());
    if (const ALenum err = alGetError(); err != AL_NO_ERROR) {
        Log::Warning("audio: OpenAL refused the samples of clip '" + clip->name() + "' (AL error " +
                     std::to_string(err) + "); it plays silent");
        if (buffer != 0)
            alDeleteBuffers(1, &buffer);
        return 0;
    }
    // The entry holds the clip weakly, so the cache never keeps a clip alive by itself.
    _buffers.push_back({clip, clip.get(), buffer});
    return buffer;
}

void OpenALAudioBackend::ReleaseUnusedBuffers() {
    // A clip nobody holds is on no voice either: each voice keeps its clip alive.
    std::erase_if(_buffers, [](Buffer& b) {
        if (!b.clip.expired())
            return false;
        alDeleteBuffers(1, &b.buffer);
        return true;
    });
}

void OpenALAudioBackend::SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
    Voice* v = Find(voice);
    if (v == nullptr)
        return;
    // A source's buffer can be changed only while it is stopped or initial, so a playing or paused
    // one is stopped first.
    alSourceStop(v->source);
    const unsigned buffer = clip ? BufferFor(clip) : 0;
    alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
    // The old clip is let go only after its buffer is off the source. Until then it counts as
    // alive, so the sweep inside BufferFor cannot try to delete a buffer still in use. With no
    // buffer the voice holds no clip, and Play ignores it.
    v->clip = buffer != 0 ? std::move(clip) : nullptr;
}

void OpenALAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = Find(voice))
        alSourcef(v->source, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
}

void OpenALAudioBackend::SetPitch(VoiceId voice, float pitch) {
    // OpenAL accepts only pitches above zero, so 0 or a negative value becomes 0.01.
    if (Voice* v = Find(voice))
        alSourcef(v->source, AL_PITCH, std::max(pitch, 0.01f));
}

void OpenALAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = Find(voice))
        alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenALAudioBackend::Play(VoiceId voice) {
    if (Voice* v = Find(voice); v != nullptr && v->clip) {
        alSourceRewind(v->source); // a paused source would otherwise resume
        alSourcePlay(v->source);
    }
}

void OpenALAudioBackend::Pause(VoiceId voice) {
    if (Voice* v = Find(voice); v != nullptr && State(voice) == VoiceState::Playing)
        alSourcePause(v->source);
}

void OpenALAudioBackend::Resume(VoiceId voice) {
    // Checks for a paused source because alSourcePlay on one already playing would start it again
    // from the beginning.
    if (Voice* v = Find(voice); v != nullptr && State(voice) == VoiceState::Paused)
        alSourcePlay(v->source);
}

void OpenALAudioBackend::Stop(VoiceId voice) {
    // Rewinding rather than stopping also returns the source to its initial state, which State
    // reports as Stopped.
    if (Voice* v = Find(voice))
        alSourceRewind(v->source);
}

VoiceState OpenALAudioBackend::State(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr)
        return VoiceState::Stopped;
    ALint state = AL_STOPPED;
    alGetSourcei(v->source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING  ? VoiceState::Playing
           : state == AL_PAUSED ? VoiceState::Paused
                                : VoiceState::Stopped;
}

double OpenALAudioBackend::Time(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr)
        return 0.0;
    ALfloat seconds = 0.0f;
    alGetSourcef(v->source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void OpenALAudioBackend::SetTime(VoiceId voice, double seconds) {
    Voice* v = Find(voice);
    if (v == nullptr || !v->clip)
        return;
    // NaN and infinities become 0 first, as clamp would let NaN through. For a 2 second clip, 5
    // gives 2 and -1 gives 0.
    const double clamped = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, v->clip->length());
    alSourcef(v->source, AL_SEC_OFFSET, static_cast<ALfloat>(clamped));
}

void OpenALAudioBackend::Update() {
    // Picks up errors from calls that do not check for themselves, such as the gain and pitch
    // setters. OpenAL keeps the first error until it is read, so several failures can show as one
    // warning.
    if (const ALenum err = alGetError(); err != AL_NO_ERROR)
        Log::Warning("audio: OpenAL reported error " + std::to_string(err) + " during the last frame");
}

} // namespace engine
