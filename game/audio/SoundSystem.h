#pragma once

#include "engine/core/Vector3.h"
#include "game/app/Singleton.h"
#include "game/audio/AudioSerializedProperty.h"
#include "game/audio/MixerSettings.h"
#include "game/audio/SoundEmitter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioSource;
class Scene;
class Transform;
} // namespace engine

namespace ZorvGames::InnerPlayer {
class PlayerData;
}

namespace Zorv::Audio::Hidden {

/// Plays sound definitions on a pool of voices, routes each voice to a mixer group, fades sounds
/// in and out, pauses and resumes them by name and sets group volumes. One object for the whole
/// life of the application (it survives scene loads). Game code goes through the facade
/// SoundsAndMusicHolder; everything here runs on the main thread.
///
/// Volumes: a group's volume in decibels runs linearly from -60 dB (amplitude 0.008 and below,
/// silence) to the group's maximum (amplitude 1); see AmplitudeToDecibels.
class SoundSystem final : public ZorvGames::Utilities::SingletonPersistent<SoundSystem> {
public:
    using SoundEmitter = Hidden::SoundEmitter;

    /// The floor of the volume mapping: -SOUND_VOL_CUTOFF decibels (-60 dB) is silence.
    static constexpr float SOUND_VOL_CUTOFF = 60.0f;
    /// Amplitudes below this map to silence.
    static constexpr float SOUND_AMP_CUTOFF = 0.008f;
    /// What a muted (or zero-volume) group's parameter is set to.
    static constexpr float MUTED_DECIBELS = -80.0f;

    /// The mixer set-up, read from MixerSettings::DefaultPath() when the system starts; null when
    /// it could not be read (the error is logged, and no sound plays).
    std::unique_ptr<MixerSettings> Settings;
    /// The voice pool in creation order; it never shrinks.
    std::vector<std::unique_ptr<SoundEmitter>> sound_Emitters;

    /// Starts a sound on a pooled voice (the given voice is used only when the pool has no free
    /// one) at the world origin, at `position`, or attached to `parent`. Returns the voice, or
    /// null when the sound is refused (a second copy of a sound that allows one copy, no clip, or
    /// a group that is not configured). Creates the sound system if there is none. The voice
    /// stays valid while the sound system lives.
    static SoundEmitter* StartSound(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                                    engine::AudioSource* source = nullptr);
    static SoundEmitter* StartSound(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                                    engine::Vector3 position, engine::AudioSource* source = nullptr);
    static SoundEmitter* StartSound(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                                    engine::Transform* parent, engine::AudioSource* source = nullptr);

    /// Fades out (or cuts, without a fade curve) the voice last started for this definition, if
    /// it still plays it.
    static void StopSound(AudioSerializedProperty& whichSoundEmmiter);
    /// Fades out (or cuts) the first voice in pool order that plays the named sound. Nothing when
    /// there is no sound system. `onlyFromSoundAndMusicHolder` is not used.
    static void StopSound(std::string_view whichSound, bool onlyFromSoundAndMusicHolder = false);
    /// Cuts every playing voice of a definition at once.
    static void StopAllSounds(const AudioSerializedProperty& whichSoundEmmiter);
    /// Cuts every playing voice that outputs to the named group.
    static void KillAllSoundsByMixer(std::string_view whichMixerGroup);
    /// Whether a voice plays the named sound (a paused one does not). False without a system.
    static bool isAnyPlaying(std::string_view whichSound);
    /// Pauses the first voice (pool order) that plays the named sound.
    static void PauseSound(std::string_view whichSound);
    /// Resumes the first paused voice (pool order) of the named sound.
    static void UnpauseSound(std::string_view whichSound);

    /// Sets a group's volume from an amplitude 0..1: the mixer parameter "volume" + group gets
    /// the amplitude's decibels, or -80 when those are -60 or less.
    static void SetVolume(std::string_view whichGroup, float newVolume);
    /// The group's volume parameter as an amplitude 0..1.
    static float GetVolume(std::string_view whichGroup);
    /// Muted: the parameter is -80 dB; unmuted: the group's maximum volume.
    static void MuteGroup(std::string_view whichGroup, bool Mute);

    /// amplitude -> decibels on a group's scale: below 0.008 gives -60; otherwise
    /// (max + 60) * amplitude - 60, so 1 gives the group's maximum. A group that is not
    /// configured uses a maximum of 0 dB.
    static float AmplitudeToDecibels(std::string_view group, float amplitude);
    /// decibels -> amplitude: -60 or less gives 0; otherwise (decibels + 60) / (max + 60).
    static float DecibelsToAmplitude(std::string_view group, float decibels);

    /// Grows the voice pool to at least `count` voices now (a scene calls it when it is built, so
    /// that its busiest moments find a free voice without making one).
    void ReserveVoices(int count);

    void Update() override;

protected:
    void AwakeSingleton() override;
    void OnDestroySingleton() override;

private:
    SoundEmitter& AllocateEmitter(engine::AudioSource* given);
    engine::AudioSource* CreateVoice(std::size_t index);
    /// False (with the reason logged) when the definition cannot play.
    bool ConfigureAndPlay(SoundEmitter& emitter, const std::shared_ptr<AudioSerializedProperty>& def);
    static SoundEmitter* Start(const std::shared_ptr<AudioSerializedProperty>& whichSound,
                               engine::AudioSource* source);
    static void FadeOut(SoundEmitter& emitter, Interpolator::CurveType curve, float seconds);
    bool OwnsEmitter(const SoundEmitter* emitter) const;
    void OnActiveSceneChanged(const std::string& previous, engine::Scene& scene);
    void OnPlayerDataChanged(const ZorvGames::InnerPlayer::PlayerData& data);

    bool _started = false;
};

} // namespace Zorv::Audio::Hidden
