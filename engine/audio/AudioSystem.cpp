/*
 * Keeps one shared state: the current back end and a raw pointer to each living AudioSource,
 * entered by its constructor and removed by its destructor. Update and SetBackend reach the
 * sources through that list, and SetHeld keeps a second list of those it paused.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    std::vector<AudioSource*> sources;
    bool held = false;
    std::vector<AudioSource*> pausedByHold;
};

AudioState& S() {
    static AudioState s;
    return s;
}

} // namespace

AudioBackend& AudioSystem::backend() {
    AudioState& s = S();
    if (!s.backend)
        s.backend = std::make_unique<NullAudioBackend>();
    return *s.backend;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = S();
    // Voice ids mean something only to the back end that made them, so they are given back before
    // it is replaced.
    for (AudioSource* source : s.sources)
        source->ReleaseVoice();
    s.backend = std::move(backend);
}

const char* AudioSystem::backendName() { return backend().name(); }

void AudioSystem::Update() {
    // A group's gain can change with no setter call on the source, so each one is checked.
    for (AudioSource* source : S().sources)
        source->PushGain();
    backend().Update();
}

void AudioSystem::SetHeld(bool held) {
    AudioState& s = S();
    if (held == s.held)
        return;
    s.held = held;
    if (held) {
        for (AudioSource* source : s.sources)
            if (source->isPlaying() && !source->isPaused()) {
                source->Pause();
                s.pausedByHold.push_back(source);
            }
        return;
    }
    // A source that was stopped during the hold stays stopped, since UnPause continues only paused
    // voices.
    for (AudioSource* source : s.pausedByHold)
        source->UnPause();
    s.pausedByHold.clear();
}

bool AudioSystem::isHeld() { return S().held; }

std::size_t AudioSystem::sourceCount() { return S().sources.size(); }

void AudioSystem::Register(AudioSource* source) { S().sources.push_back(source); }

void AudioSystem::Unregister(AudioSource* source) {
    std::erase(S().sources, source);
    std::erase(S().pausedByHold, source);
}

} // namespace engine
