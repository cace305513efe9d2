#pragma once

#include "engine/core/Result.h"
#include "engine/io/Json.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioMixer;

/// One group of a mixer ("Master", "Master/Music", ...). Its volume is a decibel value that the
/// mixer's exposed parameter "volume" + name sets. Shared: a source that outputs to a group keeps
/// the group (and its parents) alive.
class AudioMixerGroup {
public:
    const std::string& name() const { return _name; }
    /// Names from the root down, joined with '/': "Master/Music".
    const std::string& path() const { return _path; }
    /// The enclosing group; null for the root.
    const std::shared_ptr<AudioMixerGroup>& parent() const { return _parent; }
    /// This group's own volume in decibels (-80 is silence).
    float volumeDecibels() const { return _volumeDecibels; }
    /// The linear gain of this group times that of each enclosing group.
    float chainGain() const;

private:
    friend class AudioMixer;
    std::string _name;
    std::string _path;
    std::shared_ptr<AudioMixerGroup> _parent;
    float _volumeDecibels = 0.0f;
};

/// An audio mixer read from designer data (assets/data/mixer.json):
///
///   { "name": "MainMixer",
///     "groups": [ { "name": "Master", "path": "Master", "volume": 0 },
///                 { "name": "Music", "path": "Master/Music", "volume": 0 } ] }
///
/// Groups are listed parents first; each path is its parent's path + "/" + its name; "volume" is
/// the starting decibel value (default 0). Every group exposes the float parameter "volume" + its
/// name, in decibels, clamped to -80..20. Other keys are ignored. Main thread only.
class AudioMixer {
public:
    /// Decibels at or below which a group is silent.
    static constexpr float SILENCE_DB = -80.0f;
    static constexpr float MAX_DB = 20.0f;
    /// The prefix of each group's exposed volume parameter.
    static constexpr std::string_view VOLUME_PREFIX = "volume";

    /// Reads and checks a mixer file. A missing file or a bad entry is an error naming the file,
    /// the entry and the reason.
    static Result<std::unique_ptr<AudioMixer>> Load(const std::filesystem::path& file);
    /// The same from parsed JSON; `source` names it in messages.
    static Result<std::unique_ptr<AudioMixer>> FromJson(const Json& data, std::string_view source);

    const std::string& name() const { return _name; }
    /// In file order, parents before children.
    const std::vector<std::shared_ptr<AudioMixerGroup>>& groups() const { return _groups; }
    /// Groups whose path is subPath or ends with "/" + subPath, in file order: "Music" finds
    /// "Master/Music", "Master" finds the root.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;

    /// Sets an exposed parameter (decibels, clamped to -80..20). False, with a warning naming it,
    /// for an unknown parameter or a value that is not a number.
    bool SetFloat(std::string_view parameter, float decibels);
    /// Reads an exposed parameter into `decibels`; false for an unknown parameter.
    [[nodiscard]] bool GetFloat(std::string_view parameter, float& decibels) const;

    /// 10^(dB/20), and 0 at or below -80 dB.
    static float DecibelsToGain(float decibels);

private:
    AudioMixerGroup* GroupForParameter(std::string_view parameter) const;

    std::string _name;
    std::vector<std::shared_ptr<AudioMixerGroup>> _groups;
};

} // namespace engine
