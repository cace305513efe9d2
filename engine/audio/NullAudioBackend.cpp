#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {
// Clock sums of float frame steps land a hair either side of whole seconds.
constexpr double kEndTolerance = 1e-6;
} // namespace

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId voice) {
    if (voice == 0 || voice > _voices.size() || !_voices[voice - 1].used)
        return nullptr;
    return &_voices[voice - 1];
}

void NullAudioBackend::Settle(Voice& v) {
    const double now = Time::unscaledTime();
    if (v.state != VoiceState::Playing || !v.clip) {
        v.mark = now;
        return;
    }
    v.position += (now - v.mark) * v.pitch;
    v.mark = now;
    const double length = v.clip->length();
    if (v.position + kEndTolerance < length)
        return;
    if (v.loop) {
        v.position = std::fmod(v.position, length);
        if (v.position + kEndTolerance >= length)
            v.position = 0.0;
    } else {
        v.state = VoiceState::Stopped;
        v.position = 0.0;
    }
}

VoiceId NullAudioBackend::CreateVoice() {
    VoiceId id = 0;
    if (!_free.empty()) {
        id = _free.back();
        _free.pop_back();
    } else {
        _voices.emplace_back();
        id = static_cast<VoiceId>(_voices.size());
    }
    _voices[id - 1] = Voice{};
    _voices[id - 1].used = true;
    _voices[id - 1].mark = Time::unscaledTime();
    return id;
}

void NullAudioBackend::DestroyVoice(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        *v = Voice{};
        _free.push_back(voice);
    }
}

void NullAudioBackend::SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) {
    if (Voice* v = Find(voice)) {
        v->clip = std::move(clip);
        v->state = VoiceState::Stopped;
        v->position = 0.0;
    }
}

void NullAudioBackend::SetGain(VoiceId voice, float gain) {
    if (Voice* v = Find(voice))
        v->gain = gain;
}

void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
    if (Voice* v = Find(voice)) {
        Settle(*v);
        v->pitch = pitch;
    }
}

void NullAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = Find(voice)) {
        Settle(*v);
        v->loop = loop;
    }
}

void NullAudioBackend::Play(VoiceId voice) {
    if (Voice* v = Find(voice); v != nullptr && v->clip) {
        v->state = VoiceState::Playing;
        v->position = 0.0;
        v->mark = Time::unscaledTime();
    }
}

void NullAudioBackend::Pause(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        Settle(*v);
        if (v->state == VoiceState::Playing)
            v->state = VoiceState::Paused;
    }
}

void NullAudioBackend::Resume(VoiceId voice) {
    if (Voice* v = Find(voice); v != nullptr && v->state == VoiceState::Paused) {
        v->state = VoiceState::Playing;
        v->mark = Time::unscaledTime();
    }
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) {
        v->state = VoiceState::Stopped;
        v->position = 0.0;
    }
}

VoiceState NullAudioBackend::State(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr)
        return VoiceState::Stopped;
    Settle(*v);
    return v->state;
}

double NullAudioBackend::Time(VoiceId voice) {
    Voice* v = Find(voice);
    if (v == nullptr)
        return 0.0;
    Settle(*v);
    return v->position;
}

void NullAudioBackend::SetTime(VoiceId voice, double seconds) {
    if (Voice* v = Find(voice); v != nullptr && v->clip) {
        Settle(*v);
        v->position = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, v->clip->length());
    }
}

float NullAudioBackend::Gain(VoiceId voice) const {
    if (voice == 0 || voice > _voices.size() || !_voices[voice - 1].used)
        return 0.0f;
    return _voices[voice - 1].gain;
}

} // namespace engine
