#pragma once

#include "engine/audio/AudioBackend.h"

#include <vector>

namespace engine {

/// Voices that make no sound but keep time by the engine's unscaled clock (Time::unscaledTime),
/// so that play, pause, the end of a clip and looping happen at the same engine time on every
/// run. A voice started during a frame counts from that frame's clock reading: a 1 s clip
/// started in frame n is still playing in frame n + 59 and has ended in frame n + 60 at 60 frames
/// per second. Used for headless runs and when no sound device opens.
class NullAudioBackend final : public AudioBackend {
public:
    const char* name() const override { return "null"; }

    VoiceId CreateVoice() override;
    void DestroyVoice(VoiceId voice) override;
    void SetClip(VoiceId voice, std::shared_ptr<const AudioClip> clip) override;
    void SetGain(VoiceId voice, float gain) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void Play(VoiceId voice) override;
    void Pause(VoiceId voice) override;
    void Resume(VoiceId voice) override;
    void Stop(VoiceId voice) override;
    VoiceState State(VoiceId voice) override;
    double Time(VoiceId voice) override;
    void SetTime(VoiceId voice, double seconds) override;

    /// The gain last given to a voice (tests).
    float Gain(VoiceId voice) const;

private:
    struct Voice {
        bool used = false;
        std::shared_ptr<const AudioClip> clip;
        float gain = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        VoiceState state = VoiceState::Stopped;
        double position = 0.0; // seconds into the clip at `mark`
        double mark = 0.0;     // engine clock reading the position belongs to
    };

    Voice* Find(VoiceId voice);
    /// Brings a playing voice's position up to the current clock reading.
    void Settle(Voice& v);

    std::vector<Voice> _voices; // id = index + 1
    std::vector<VoiceId> _free;
};

} // namespace engine
