#pragma once

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "game/audio/AudioSerializedProperty.h"
#include "game/audio/SoundEmitter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zorv::Audio {

/// The one way the game plays, stops and checks sounds: by name, through the tables of the
/// holders alive now (older holder first), handed to the sound system. A scene carries one or
/// more holders, each with its scene's table of definitions. Main thread only.
class SoundsAndMusicHolder final : public engine::Component {
public:
    /// This scene's definitions, searched in order; a definition's soundIdConsts is its name.
    std::vector<std::shared_ptr<AudioSerializedProperty>> CurrentSceneSounds;

    /// Replaces CurrentSceneSounds with the table at assets/<relativePath>. On an error (logged
    /// too) the table is left as it was.
    engine::Status LoadSounds(const std::string& relativePath);
    /// A new object "SoundsAndMusicHolder" in the scene being built (or the active one) whose
    /// holder has the scene's table, data/sounds_<sceneName>.json. A bad table is logged and the
    /// holder stays empty.
    static SoundsAndMusicHolder* CreateForScene(std::string_view sceneName);

    /// Plays the first definition of that name (exact, case-sensitive); returns the voice, or
    /// null when no live holder defines it or the sound system refused a second copy.
    static Hidden::SoundEmitter* PlaySound(std::string_view sound);
    /// Plays the sound by name after `delay` seconds of real time (whole milliseconds, truncated;
    /// unaffected by the time scale and the pause). The name is looked up when the wait ends.
    static void PlaySound(std::string_view sound, float delay);
    /// PlaySound(sound), for controls.
    void PlaySoundNonStatic(std::string_view sound);
    /// Fades out (or cuts) the first voice of the sound, when it is playing.
    static void StopSound(std::string_view sound);
    /// Pauses the sound when it is playing.
    static void PauseSound(std::string_view sound);
    /// Resumes the sound when it is paused.
    static void UnpauseSound(std::string_view sound);
    static bool isAnyPlaying(std::string_view soundToCheck);
    /// A group's volume as an amplitude 0..1 ("Music" or "SFX"; 1 on, 0 off).
    static void SetVolumeOnGroup(std::string_view MixerGroupToMute, float value);
    static void KillAllSoundsByMixer(std::string_view mixerGorupToKill);

    /// The delay's wait: delay x 1000 truncated to whole milliseconds (never negative).
    static std::int64_t DelayMilliseconds(float delay);

    /// The holders that exist now, in creation order.
    static const std::vector<SoundsAndMusicHolder*>& allActivated();

    void Awake() override;
    void OnDestroy() override;

private:
    static std::shared_ptr<AudioSerializedProperty> Find(std::string_view sound);
};

} // namespace Zorv::Audio
