#pragma once

#include "engine/audio/AudioBackend.h"
#include "engine/core/Result.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

/// Real sound through OpenAL Soft: one OpenAL source per voice, one buffer per clip (shared by
/// every voice playing it and freed once no source holds the clip). Sources are not positioned:
/// the game's sound is not spatial.
class OpenALAudioBackend final : public AudioBackend {
public:
    /// Opens the default output device. Fails (with OpenAL's reason) when there is none.
    static Result<std::unique_ptr<OpenALAudioBackend>> Open();
    ~OpenALAudioBackend() override;

    const char* name() const override { return "openal"; }
    /// The device OpenAL opened.
    const std::string& deviceName() const { return _deviceName; }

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
    void Update() override;

private:
    struct Voice {
        unsigned source = 0; // 0: slot free
        std::shared_ptr<const AudioClip> clip;
    };
    struct Buffer {
        std::weak_ptr<const AudioClip> clip;
        const AudioClip* key = nullptr;
        unsigned buffer = 0;
    };

    OpenALAudioBackend() = default;
    Voice* Find(VoiceId voice);
    /// The buffer of a clip, made on first use; 0 when OpenAL refuses it.
    unsigned BufferFor(const std::shared_ptr<const AudioClip>& clip);
    /// Frees buffers whose clip no voice or source holds any more.
    void ReleaseUnusedBuffers();

    void* _device = nullptr;  // ALCdevice*
    void* _context = nullptr; // ALCcontext*
    std::string _deviceName;
    std::vector<Voice> _voices; // id = index + 1
    std::vector<Buffer> _buffers;
};

} // namespace engine
