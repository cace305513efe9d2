#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class AudioClip;

/// What a voice is doing. A voice whose clip has played to its end (not looping) is Stopped.
enum class VoiceState { Stopped, Playing, Paused };

/// A voice of a back end; 0 is "no voice".
using VoiceId = std::uint32_t;

/// Where voices sound: OpenAL for real sound, the null back end for headless runs and machines
/// without a sound device. AudioSource drives it through AudioSystem; game code never sees it.
/// Main thread only. Every call on a voice id the back end does not know is ignored.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    /// A new stopped voice without a clip, gain 1, pitch 1, not looping; 0 when the back end
    /// cannot make another one (the source then stays silent).
    virtual VoiceId CreateVoice() = 0;
    virtual void DestroyVoice(VoiceId voice) = 0;

    /// Stops the voice and gives it a clip (or none).
    virtual void SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) = 0;
    /// Linear gain, 0..1: the source's volume times its mixer group chain.
    virtual void SetGain(VoiceId voice, float gain) = 0;
    /// Playback speed factor (> 0); 2 plays twice as fast and an octave higher.
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;

    /// Starts the clip from its beginning (also when playing or paused).
    virtual void Play(VoiceId voice) = 0;
    /// Playing -> Paused; otherwise nothing.
    virtual void Pause(VoiceId voice) = 0;
    /// Paused -> Playing from where it paused; otherwise nothing.
    virtual void Resume(VoiceId voice) = 0;
    /// Stopped, at the clip's beginning.
    virtual void Stop(VoiceId voice) = 0;

    virtual VoiceState State(VoiceId voice) = 0;
    /// Seconds into the clip.
    virtual double Time(VoiceId voice) = 0;
    /// Moves the play position (seconds, clamped to the clip).
    virtual void SetTime(VoiceId voice, double seconds) = 0;

    /// What the voice plays, for logs and captures: the game's sound name and the path of its mixer
    /// group (either may be empty). Long texts are cut short; nothing else changes.
    virtual void SetVoiceLabel(VoiceId voice, std::string_view sound, std::string_view group) {
        (void)voice;
        (void)sound;
        (void)group;
    }

    /// Once per frame, after LateUpdate.
    virtual void Update() {}
};

} // namespace engine
