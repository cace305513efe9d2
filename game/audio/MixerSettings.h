#pragma once

#include "engine/core/Result.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class AudioMixer;
class AudioMixerGroup;
} // namespace engine

namespace Zorv::Audio {

/// Names a mixer group by its path or the end of it ("Music" finds "Master/Music").
struct SoundGroupScriptable {
    std::string GroupToUse;
};

/// Names a sound.
struct SoundId {
    std::string sound;
};

/// The sound system's mixer set-up, a designer data asset (assets/data/mixer_settings.json):
///
///   { "mixer": "data/mixer.json", "_Sound_initial_number": 3,
///     "_masterGroup": "Master", "_effectsGroup": "SFX", "_MainmusicGroup": "Music",
///     "_allCurrentGroups": ["Master", "Music", "SFX"], "_MixerVolumes": [0, 0, 0] }
///
/// `_MixerVolumes[k]` is the maximum volume (decibels) of group k of `_allCurrentGroups`; the
/// mixer itself (groups, exposed "volume" + name parameters) is the engine's mixer file.
/// InitMixer fills the process-wide group tables that the sound system reads. Main thread only.
class MixerSettings {
public:
    /// The prefix of each group's exposed mixer parameter ("volume" + group name).
    static constexpr std::string_view volumeStr = "volume";

    std::shared_ptr<engine::AudioMixer> _usedMixer;
    /// Voices made when the sound system starts.
    int _Sound_initial_number = 3;
    SoundGroupScriptable _masterGroup;
    SoundGroupScriptable _effectsGroup;
    SoundGroupScriptable _MainmusicGroup;
    /// Maximum volume of each group in decibels, by group index.
    std::vector<float> _MixerVolumes;
    /// The groups in index order.
    std::vector<SoundGroupScriptable> _allCurrentGroups;

    /// Reads and checks a settings file (a path inside assets/) and the mixer file it names. An
    /// error names the file, the field and the reason.
    static engine::Result<std::unique_ptr<MixerSettings>> Load(const std::string& relativePath);
    /// The same from text; `source` names it in messages.
    static engine::Result<std::unique_ptr<MixerSettings>> Parse(std::string_view text,
                                                                const std::string& source);
    /// The settings file the game uses: the setting "audio.mixerSettings", else
    /// "data/mixer_settings.json".
    static std::string DefaultPath();

    /// Clears and refills the process-wide tables from these settings.
    engine::Status InitMixer();

    /// The index of a configured group, or -1.
    int GroupIndex(std::string_view groupName) const;

    // Process-wide tables, filled by InitMixer.
    static inline std::map<std::string, int, std::less<>> ToEnumGroup;
    static inline std::map<int, std::string> FromEnumGroup;
    static inline std::string ST_Mastergroup;
    static inline std::string ST_SFXgroup;
    static inline std::string ST_Musicgroup;

    /// The initial voice count, or -1 before InitMixer.
    static int Sound_initial_number() { return _st_Sound_initial_number; }
    /// Group index -> mixer group.
    static const std::vector<std::shared_ptr<engine::AudioMixerGroup>>& All_Mixer_Groups() {
        return _allCurrentMixerGourps;
    }
    /// Group index -> maximum volume (decibels).
    static const std::vector<float>& MaxVolumeFromMixerGroup() { return _MaxVolumeFromMixerGroup; }
    /// Empties the tables (tests, and a sound system that goes away).
    static void ResetTables();

private:
    static inline std::vector<std::shared_ptr<engine::AudioMixerGroup>> _allCurrentMixerGourps;
    static inline std::vector<float> _MaxVolumeFromMixerGroup;
    static inline int _st_Sound_initial_number = -1;
};

} // namespace Zorv::Audio
