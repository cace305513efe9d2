/*
 * Turns a JSON file into checked mixer settings and then into lookup tables. Load reads the file
 * and hands its text to Parse, which validates the fields, opens the mixer they name and returns a
 * complete object or an error message. InitMixer must follow before the tables hold anything; it
 * numbers each group by its position in _allCurrentGroups, and the same index ties a group to its
 * maximum volume.
 */
#include "game/audio/MixerSettings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/io/Json.h"
#include "engine/io/Paths.h"
#include "engine/io/Settings.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace Zorv::Audio {
namespace {

using R = engine::Result<std::unique_ptr<MixerSettings>>;

/// A path inside assets/ as written in designer data: relative and without "..".
bool IsAssetPath(const std::string& path) {
    // The test is on the text alone, so a name such as "a..b.json" is refused as well as
    // "data/../x.json".
    return !path.empty() && !std::filesystem::path(path).is_absolute() &&
           path.find("..") == std::string::npos;
}

bool ReadText(const std::filesystem::path& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    // Only a failed open gives false; an empty file yields an empty text and is left to the
    // parser.
    if (!in)
        return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace

std::string MixerSettings::DefaultPath() {
    return engine::Settings::GetString("audio.mixerSettings", "data/mixer_settings.json");
}

engine::Result<std::unique_ptr<MixerSettings>> MixerSettings::Load(const std::string& relativePath) {
    if (!IsAssetPath(relativePath))
        return R::Fail("mixer settings '" + relativePath + "': must be a path inside the assets folder");
    std::string text;
    if (!ReadText(engine::Paths::Asset(relativePath), text))
        return R::Fail(relativePath + ": cannot be opened (looked in " +
                       engine::Paths::Asset(relativePath).string() + ")");
    // The path goes along as the source name that starts each error message.
    return Parse(text, relativePath);
}

engine::Result<std::unique_ptr<MixerSettings>> MixerSettings::Parse(std::string_view text,
                                                                    const std::string& source) {
    engine::Result<engine::Json> parsed = engine::ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const engine::Json& j = parsed.value();
    if (!j.is_object())
        return R::Fail(source + ": the top level must be an object");
    static const char* known[] = {
        "mixer",           "_Sound_initial_number", "_masterGroup",  "_effectsGroup",
        "_MainmusicGroup", "_allCurrentGroups",     "_MixerVolumes", "comment"};
    // Unknown keys are errors so that a misspelt _Sound_initial_number, a setting that may be
    // absent, is not silently replaced by its default. A "comment" key is accepted and not read.
    for (const auto& [key, value] : j.items()) {
        bool ok = false;
        for (const char* k : known)
            ok = ok || key == k;
        if (!ok)
            return R::Fail(source + ": '" + key + "' is not a field of the mixer settings");
    }

    auto settings = std::make_unique<MixerSettings>();
    // Returns the error message, empty on success; out changes only on success.
    auto text_of = [&](const char* key, std::string& out) -> std::string {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_string() || it->get<std::string>().empty())
            return source + ": '" + key + "' must be a group name";
        out = it->get<std::string>();
        return {};
    };

    std::string mixerPath;
    if (auto e = text_of("mixer", mixerPath); !e.empty())
        return R::Fail(source + ": 'mixer' must name the mixer file, such as \"data/mixer.json\"");
    if (!IsAssetPath(mixerPath))
        return R::Fail(source + ": 'mixer' must be a path inside the assets folder, not '" + mixerPath + "'");

    if (auto it = j.find("_Sound_initial_number"); it != j.end()) {
        // Checked as long long before narrowing: 4294967300 would become 4 as a 32-bit int and
        // pass, but here it is over 64.
        if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 64)
            return R::Fail(source + ": '_Sound_initial_number' must be a whole number from 1 to 64");
        settings->_Sound_initial_number = it->get<int>();
    }
    for (auto [key, field] : {std::pair{"_masterGroup", &settings->_masterGroup},
                              std::pair{"_effectsGroup", &settings->_effectsGroup},
                              std::pair{"_MainmusicGroup", &settings->_MainmusicGroup}})
        if (auto e = text_of(key, field->GroupToUse); !e.empty())
            return R::Fail(e);

    const auto groups = j.find("_allCurrentGroups");
    if (groups == j.end() || !groups->is_array() || groups->empty())
        return R::Fail(source + ": '_allCurrentGroups' must list the group names");
    for (std::size_t i = 0; i < groups->size(); ++i) {
        const engine::Json& g = (*groups)[i];
        if (!g.is_string() || g.get<std::string>().empty())
            return R::Fail(source + ": _allCurrentGroups[" + std::to_string(i) + "] must be a group name");
        // With a name at positions 1 and 3, GroupIndex would return 1 while ToEnumGroup kept 3, so
        // duplicates are refused.
        for (const SoundGroupScriptable& earlier : settings->_allCurrentGroups)
            if (earlier.GroupToUse == g.get<std::string>())
                return R::Fail(source + ": _allCurrentGroups lists '" + earlier.GroupToUse + "' twice");
        settings->_allCurrentGroups.push_back({g.get<std::string>()});
    }
    const auto volumes = j.find("_MixerVolumes");
    // Equal sizes let both lists be read with one index, here and in InitMixer.
    if (volumes == j.end() || !volumes->is_array() || volumes->size() != settings->_allCurrentGroups.size())
        return R::Fail(source +
                       ": '_MixerVolumes' must give one maximum volume (decibels) per group of "
                       "'_allCurrentGroups' (" +
                       std::to_string(settings->_allCurrentGroups.size()) + ")");
    for (std::size_t i = 0; i < volumes->size(); ++i) {
        const engine::Json& v = (*volumes)[i];
        const std::string at = source + ": _MixerVolumes[" + std::to_string(i) + "] (" +
                               settings->_allCurrentGroups[i].GroupToUse + ")";
        if (!v.is_number())
            return R::Fail(at + " must be a number of decibels");
        // The lower bound is exclusive: -60 is refused and -59.5 passes, while the upper bound
        // itself is allowed.
        const double db = v.get<double>();
        // Above -60 dB (the silence cutoff of the volume mapping) and within the mixer's range.
        if (!std::isfinite(db) || db <= -60.0 || db > engine::AudioMixer::MAX_DB)
            return R::Fail(at + " must be above -60 and at most 20 dB");
        settings->_MixerVolumes.push_back(static_cast<float>(db));
    }
    // Possible only now, because GroupIndex searches the list filled above.
    for (const SoundGroupScriptable* named :
         {&settings->_masterGroup, &settings->_effectsGroup, &settings->_MainmusicGroup})
        if (settings->GroupIndex(named->GroupToUse) < 0)
            return R::Fail(source + ": group '" + named->GroupToUse + "' is not one of '_allCurrentGroups'");

    // The mixer file is opened last, so mistakes in the settings text are reported without it.
    auto mixer = engine::AudioMixer::Load(engine::Paths::Asset(mixerPath));
    if (!mixer.ok())
        return R::Fail(source + ": " + mixer.error());
    // InitMixer makes the same lookup and takes the first match, so each group must have at least
    // one.
    for (const SoundGroupScriptable& g : settings->_allCurrentGroups)
        if (mixer.value()->FindMatchingGroups(g.GroupToUse).empty())
            return R::Fail(source + ": group '" + g.GroupToUse + "' is not in the mixer " + mixerPath);
    settings->_usedMixer = std::move(mixer.value());
    return R::Ok(std::move(settings));
}

// Exact, case-sensitive match; the result is the number InitMixer stores in ToEnumGroup, or -1 for
// an unknown name.
int MixerSettings::GroupIndex(std::string_view groupName) const {
    for (std::size_t k = 0; k < _allCurrentGroups.size(); ++k)
        if (_allCurrentGroups[k].GroupToUse == groupName)
            return static_cast<int>(k);
    return -1;
}

engine::Status MixerSettings::InitMixer() {
    // Starting empty keeps a repeated call from appending the groups a second time.
    ResetTables();
    if (!_usedMixer)
        return engine::Status::Fail("mixer settings: no mixer");
    for (std::size_t k = 0; k < _allCurrentGroups.size(); ++k) {
        const std::string& name = _allCurrentGroups[k].GroupToUse;
        const auto found = _usedMixer->FindMatchingGroups(name);
        if (found.empty() || k >= _MixerVolumes.size()) {
            // Groups before the failing one are already entered, so everything is cleared: after a
            // failure the tables are empty, not half filled.
            ResetTables();
            return engine::Status::Fail("mixer settings: group '" + name +
                                        "' has no mixer group or no maximum volume");
        }
        _allCurrentMixerGourps.push_back(found.front());
        _MaxVolumeFromMixerGroup.push_back(_MixerVolumes[k]);
        // For the second group k is 1: its mixer group and volume sit at index 1, ToEnumGroup maps
        // its name to 1 and FromEnumGroup maps 1 back.
        ToEnumGroup[name] = static_cast<int>(k);
        FromEnumGroup[static_cast<int>(k)] = name;
    }
    ST_Mastergroup = _masterGroup.GroupToUse;
    ST_SFXgroup = _effectsGroup.GroupToUse;
    ST_Musicgroup = _MainmusicGroup.GroupToUse;
    _st_Sound_initial_number = _Sound_initial_number;
    return engine::Status::Ok();
}

void MixerSettings::ResetTables() {
    ToEnumGroup.clear();
    FromEnumGroup.clear();
    _allCurrentMixerGourps.clear();
    _MaxVolumeFromMixerGroup.clear();
    ST_Mastergroup.clear();
    ST_SFXgroup.clear();
    ST_Musicgroup.clear();
    // Parse accepts 1 to 64, so -1 cannot be mistaken for a configured number.
    _st_Sound_initial_number = -1;
}

} // namespace Zorv::Audio
