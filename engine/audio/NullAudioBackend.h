#pragma once

#include "engine/audio/AudioBackend.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioCapture;

/// Voices without a sound device. They keep time by the engine's unscaled clock
/// (Time::unscaledTime), so that play, pause, the end of a clip and looping happen at the same
/// engine time on every run: a voice started during a frame counts from that frame's clock
/// reading, so a 1 s clip started in frame n is still playing in frame n + 59 and has ended in
/// frame n + 60 at 60 frames per second. Used for headless runs and when no sound device opens.
///
/// With a capture (SetCapture) the voices are also mixed, as the OpenAL back end would play them,
/// at the capture's sample rate: each voice's clip resampled (4-point cubic) by its pitch and
/// the rates, times its gain (volume x mixer group chain, at most 1; a change glides over a few
/// milliseconds instead of stepping), mono clips centred (MONO_CENTRE_GAIN on each side), stereo
/// clips left to left and right to right, loops wrapped with no seam, paused voices silent. The clock decides
/// how much is mixed: everything up to the current reading before any voice changes, and the rest of the
/// frame in Update, so a headless run of N frames at 1/60 s makes N/60 s of sound. Mixing allocates nothing.
class NullAudioBackend final : public AudioBackend {
public:
    NullAudioBackend();
    ~NullAudioBackend() override;

    /// What each side of a stereo output gets of a mono voice: OpenAL Soft's panning of a source
    /// at the listener (measured through its file-writing device: -4.5 dB, at every frequency).
    static constexpr float MONO_CENTRE_GAIN = 0.5957f;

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
    void SetVoiceLabel(VoiceId voice, std::string_view sound, std::string_view group) override;
    void Update() override;

    /// Mixes every voice into `capture` from now on (null: stop mixing; the capture is closed and
    /// its voices still sounding are logged). Set it before the first voice plays to capture a
    /// whole run.
    void SetCapture(std::unique_ptr<AudioCapture> capture);
    AudioCapture* capture() const { return _capture.get(); }
    /// Mixes up to the current clock reading, logs the voices still sounding and closes the
    /// capture; false (with the reason logged) when the file could not be finished.
    bool FinishCapture();

    /// The gain last given to a voice (tests).
    float Gain(VoiceId voice) const;

private:
    static constexpr std::size_t LABEL_SIZE = 48;
    static constexpr std::size_t BLOCK_FRAMES = 512;

    struct Voice {
        bool used = false;
        std::shared_ptr<const AudioClip> clip;
        float gain = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        VoiceState state = VoiceState::Stopped;
        double position = 0.0;     // clip frames at the last mixed output frame
        float mixGain = 1.0f;      // the gain the mix has glided to
        std::int64_t started = -1; // output frame of the last Play
        double energy = 0.0;       // sum of squares put into the mix since the last Play
        std::array<char, LABEL_SIZE> sound{};
        std::array<char, LABEL_SIZE> group{};
    };

    Voice* Find(VoiceId voice);
    /// The output frame the clock stands at.
    std::int64_t DueFrame() const;
    /// Mixes (or, without a capture, moves every voice on) up to the clock.
    void CatchUp();
    /// Mixes `frames` frames of one voice into `out` (or only moves it on when out is null);
    /// `first` is the output frame of out[0].
    void Advance(VoiceId id, Voice& v, float* out, std::size_t frames, std::int64_t first);
    void Log(const char* event, VoiceId id, const Voice& v, std::int64_t frame);

    static constexpr std::size_t kReservedVoices = 64;
    std::vector<Voice> _voices; // id = index + 1
    std::vector<VoiceId> _free;
    std::unique_ptr<AudioCapture> _capture;
    int _rate = 48000;
    std::int64_t _mixed = 0; // output frames accounted for
    std::vector<float> _block;
};

} // namespace engine
