/*
 * Reads a tree of volume groups from JSON and turns their decibel values into linear gains. Load
 * parses the file and hands it to FromJson, which checks the entries in order and links each to a
 * parent listed earlier; the first error discards the whole mixer. SetFloat and GetFloat reach a
 * group through the name that follows the volume prefix. Gains are worked out from the stored
 * decibels on each call, so a changed volume shows the next time chainGain runs.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

// Walks the parent links up to the root. With Master and Music both at -20 dB, Music gives 0.1 *
// 0.1 = 0.01; one silent group anywhere on the way makes the result 0.
float AudioMixerGroup::chainGain() const {
    float gain = AudioMixer::DecibelsToGain(_volumeDecibels);
    for (const AudioMixerGroup* g = _parent.get(); g != nullptr; g = g->_parent.get())
        gain *= AudioMixer::DecibelsToGain(g->_volumeDecibels);
    return gain;
}

float AudioMixer::DecibelsToGain(float decibels) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up
    // silent.
    if (!(decibels > SILENCE_DB))
        return 0.0f;
    // Amplitude scale: 0 dB gives 1, 20 dB gives 10 and -20 dB gives 0.1.
    return std::pow(10.0f, decibels / 20.0f);
}

Result<std::unique_ptr<AudioMixer>> AudioMixer::Load(const std::filesystem::path& file) {
    using R = Result<std::unique_ptr<AudioMixer>>;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return R::Fail("mixer file '" + file.string() + "' cannot be opened");
    std::stringstream text;
    text << in.rdbuf();
    Result<Json> parsed = ParseJson(text.str());
    if (!parsed.ok())
        return R::Fail("mixer file '" + file.string() + "': " + parsed.error());
    return FromJson(parsed.value(), file.string());
}

Result<std::unique_ptr<AudioMixer>> AudioMixer::FromJson(const Json& data, std::string_view source) {
    using R = Result<std::unique_ptr<AudioMixer>>;
    const std::string where = "mixer file '" + std::string(source) + "'";
    if (!data.is_object())
        return R::Fail(where + ": the top level must be an object");
    if (std::string unknown = UnknownKeyError(data, {"name", "groups"}); !unknown.empty())
        return R::Fail(where + ": " + unknown);
    auto mixer = std::make_unique<AudioMixer>();
    if (auto it = data.find("name"); it != data.end()) {
        if (!it->is_string())
            return R::Fail(where + ": 'name' must be a string");
        mixer->_name = it->get<std::string>();
    }
    const auto groups = data.find("groups");
    // Refusing an empty list means a loaded mixer has at least one group, its root.
    if (groups == data.end() || !groups->is_array() || groups->empty())
        return R::Fail(where + ": 'groups' must be a non-empty array of groups");

    for (std::size_t i = 0; i < groups->size(); ++i) {
        const Json& entry = (*groups)[i];
        std::string at = where + ": groups[" + std::to_string(i) + "]";
        if (!entry.is_object())
            return R::Fail(at + " must be an object");
        const auto name = entry.find("name");
        const auto path = entry.find("path");
        if (name == entry.end() || !name->is_string() || name->get<std::string>().empty())
            return R::Fail(at + ": 'name' must be a non-empty string");
        auto group = std::make_shared<AudioMixerGroup>();
        group->_name = name->get<std::string>();
        // From here on messages carry the name as well as the index, such as "groups[1] (Music)".
        at += " (" + group->_name + ")";
        if (std::string unknown = UnknownKeyError(entry, {"name", "path", "volume"}); !unknown.empty())
            return R::Fail(at + ": " + unknown);
        // The slash separates path parts, so a name containing one could never equal the last part
        // of its path.
        if (group->_name.find('/') != std::string::npos)
            return R::Fail(at + ": a group name cannot contain '/'");
        if (path == entry.end() || !path->is_string())
            return R::Fail(at + ": 'path' must be a string such as \"Master/" + group->_name + "\"");
        group->_path = path->get<std::string>();
        const std::size_t slash = group->_path.rfind('/');
        // "Master/Music" splits at index 6 into the parent path "Master" and the last part
        // "Music"; a path without a slash is a root and is compared whole.
        const std::string last = slash == std::string::npos ? group->_path : group->_path.substr(slash + 1);
        if (last != group->_name)
            return R::Fail(at + ": path '" + group->_path + "' must end with the group's name");
        if (slash != std::string::npos) {
            const std::string parentPath = group->_path.substr(0, slash);
            // Only groups already accepted are searched. That forces parents to come first and
            // makes a loop of parent links impossible.
            for (const auto& g : mixer->_groups)
                if (g->_path == parentPath)
                    group->_parent = g;
            if (!group->_parent)
                return R::Fail(at + ": its parent group '" + parentPath + "' is not listed before it");
        } else if (!mixer->_groups.empty() || i != 0) {
            // front() exists here: each earlier entry was either added to _groups or ended the
            // load.
            return R::Fail(at + ": only the first group may be the root; give it a path under '" +
                           mixer->_groups.front()->_path + "'");
        }
        // Names must be unique across the whole mixer, not just under one parent:
        // "Master/Music/Low" and "Master/Effects/Low" would both answer to "volumeLow".
        for (const auto& g : mixer->_groups)
            if (g->_name == group->_name)
                return R::Fail(at + ": a second group named '" + group->_name +
                               "' (names must be unique: they name the volume parameters)");
        if (auto volume = entry.find("volume"); volume != entry.end()) {
            if (!volume->is_number())
                return R::Fail(at + ": 'volume' must be a number of decibels");
            const double db = volume->get<double>();
            // The range is checked on the double, before narrowing to float. An out-of-range value
            // in the file is an error, whereas SetFloat clamps it.
            if (!std::isfinite(db) || db < SILENCE_DB || db > MAX_DB)
                return R::Fail(at + ": 'volume' " + DumpJson(*volume) + " is outside -80..20 dB");
            group->_volumeDecibels = static_cast<float>(db);
        }
        mixer->_groups.push_back(std::move(group));
    }
    return R::Ok(std::move(mixer));
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    if (subPath.empty())
        return found;
    for (const auto& g : _groups) {
        const std::string_view path = g->_path;
        // The character before the match must be a slash, so "Music" matches "Master/Music" but
        // "usic" does not. The size test comes first because the index would wrap for a path no
        // longer than subPath.
        const bool match = path == subPath || (path.size() > subPath.size() && path.ends_with(subPath) &&
                                               path[path.size() - subPath.size() - 1] == '/');
        if (match)
            found.push_back(g);
    }
    return found;
}

// Cuts the prefix off and compares the rest exactly, so "volumeMusic" finds "Music". The bare
// prefix finds nothing in a loaded mixer, as its names are not empty. The pointer is borrowed from
// _groups.
AudioMixerGroup* AudioMixer::GroupForParameter(std::string_view parameter) const {
    if (!parameter.starts_with(VOLUME_PREFIX))
        return nullptr;
    const std::string_view groupName = parameter.substr(VOLUME_PREFIX.size());
    for (const auto& g : _groups)
        if (g->_name == groupName)
            return g.get();
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    AudioMixerGroup* group = GroupForParameter(parameter);
    if (group == nullptr) {
        Log::Warning("AudioMixer '" + _name + "': no exposed parameter '" + std::string(parameter) + "'");
        return false;
    }
    // Has to come before the clamp, which would pass NaN through. Infinities are refused too and
    // leave the old volume in place.
    if (!std::isfinite(decibels)) {
        Log::Warning("AudioMixer '" + _name + "': '" + std::string(parameter) +
                     "' cannot be set to a non-number");
        return false;
    }
    // 25 is stored as 20, and -200 as -80, which DecibelsToGain turns into 0.
    group->_volumeDecibels = std::clamp(decibels, SILENCE_DB, MAX_DB);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    const AudioMixerGroup* group = GroupForParameter(parameter);
    // decibels is left untouched when the parameter is unknown.
    if (group == nullptr)
        return false;
    decibels = group->_volumeDecibels;
    return true;
}

} // namespace engine
