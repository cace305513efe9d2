#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip;
class AudioMixerGroup;

/// One voice: plays a clip at a volume and pitch, once or looping, through a mixer group. The
/// sound itself comes from the current back end (OpenAL, or the null back end that keeps time by
/// the engine's unscaled clock). Main thread only.
///
/// A source without a clip, whose clip failed to load, or that is disabled stays silent. Disabling
/// the component or its object stops it; destroying it frees its voice.
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& clip() const { return _clip; }
    /// Stops the voice and gives it a new clip (or none).
    void SetClip(std::shared_ptr<const AudioClip> clip);

    /// Linear volume, 0..1 (values outside are clamped).
    float volume() const { return _volume; }
    void SetVolume(float volume);
    /// Playback speed factor, 0.01..4 (1 is normal; 2 is an octave up and twice as fast).
    float pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool loop() const { return _loop; }
    void SetLoop(bool loop);
    /// The mixer group the voice plays through; none means the volume alone sets its gain.
    const std::shared_ptr<AudioMixerGroup>& outputAudioMixerGroup() const { return _output; }
    void SetOutputAudioMixerGroup(std::shared_ptr<AudioMixerGroup> group);

    /// The name of what the voice plays (the game's sound name), shown in the capture's voice log
    /// beside its mixer group; empty: none.
    const std::string& soundName() const { return _soundName; }
    void SetSoundName(std::string_view name);

    /// Plays the clip from the start (also when already playing or paused).
    void Play();
    /// Holds the voice where it is; isPlaying turns false.
    void Pause();
    /// Continues a paused voice from where it was; a voice that is not paused is left alone.
    void UnPause();
    /// Stops and rewinds to the start.
    void Stop();

    /// Sounding now: false when stopped, paused or past the end of a clip that does not loop.
    bool isPlaying() const;
    /// Paused by Pause and not resumed, stopped or replayed since.
    bool isPaused() const;
    /// Seconds into the clip.
    float time() const;
    /// Moves the play position (seconds, clamped to the clip).
    void SetTime(float seconds);

    /// The gain the voice plays at: volume times the gains of its output group and that group's
    /// parents.
    float effectiveGain() const;

    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    /// Makes the voice on first need; false when the back end has none to give.
    bool EnsureVoice();
    /// Frees the voice (the back end is being replaced or the source goes away).
    void ReleaseVoice();
    /// Gives the back end the current gain when it changed.
    void PushGain();
    /// Gives the back end the sound name and the output group's path.
    void PushLabel();

    std::shared_ptr<const AudioClip> _clip;
    std::shared_ptr<AudioMixerGroup> _output;
    std::string _soundName;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = false;
    unsigned _voice = 0;
    float _pushedGain = -1.0f;
    bool _warnedNoClip = false;
};

} // namespace engine
