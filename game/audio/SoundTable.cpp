/*
 * Turns a scene's JSON sound table into a list of checked definitions, or into one error text that
 * covers the entries at fault. Load reads the mixer settings, then the file, and hands both to
 * Parse, which checks the outer shape and passes each entry to ReadDefinition. ReadDefinition
 * fills one definition in place and reports a problem as text, an empty string meaning success, so
 * an entry yields at most one message. The settings are needed first because an entry's group and
 * its highest volume are checked against them.
 */
#include "game/audio/SoundTable.h"

#include "engine/io/Json.h"
#include "engine/io/Paths.h"
#include "game/audio/MixerSettings.h"
#include "game/audio/SoundClips.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace Zorv::Audio {
namespace {

using Definitions = SoundTable::Definitions;
using R = engine::Result<Definitions>;
using CurveType = Interpolator::CurveType;

// A name's position here is cast straight to CurveType, so the order has to follow the enum's
// values, and the loop and the 0..4 check in ReadDefinition rely on there being five.
constexpr const char* kCurveNames[] = {"None", "Linear", "SmoothDeparture", "SmoothArrival", "SmoothStep"};

/// Reads one definition; the first problem is returned as text (empty when it is good).
std::string ReadDefinition(const engine::Json& j, const MixerSettings& mixer, AudioSerializedProperty& d) {
    if (!j.is_object())
        return "must be an object";
    // The name first, so that every later message can say which sound it is about.
    if (const auto name = j.find("soundIdConsts"); name != j.end() && name->is_string())
        d.soundIdConsts = name->get<std::string>();
    // A new field must be added here as well as read below, or every table that uses it is
    // refused. "comment" is accepted but never read, which leaves room for notes in the data.
    static const std::set<std::string> known = {"GUID_OBJECT",
                                                "dirty",
                                                "clips",
                                                "InterpolateType",
                                                "StartSoundInterpolateTime",
                                                "StopSoundInterpolateTime",
                                                "volumeDecibels",
                                                "pitchMin",
                                                "pitchMax",
                                                "loop",
                                                "soundGroup",
                                                "AllowMultiple",
                                                "soundIdConsts",
                                                "comment"};
    for (const auto& [key, value] : j.items())
        if (!known.contains(key))
            return "'" + key + "' is not a field of a sound definition";

    // The three readers below share one contract: an empty return means good, and an absent
    // optional field leaves the definition's default untouched.
    auto text = [&](const char* key, std::string& out, bool required) -> std::string {
        const auto it = j.find(key);
        if (it == j.end())
            return required ? std::string("'") + key + "' is required" : std::string();
        if (!it->is_string())
            return std::string("'") + key + "' must be a text";
        out = it->get<std::string>();
        return {};
    };
    auto number = [&](const char* key, float& out, double min, double max) -> std::string {
        const auto it = j.find(key);
        if (it == j.end())
            return {};
        // Both bounds are inclusive. The type test comes first so that the value is taken as a
        // double only when it is a number.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < min ||
            it->get<double>() > max) {
            std::ostringstream m;
            m << "'" << key << "' must be a number from " << min << " to " << max << ", not "
              << engine::DumpJson(*it);
            return m.str();
        }
        out = static_cast<float>(it->get<double>());
        return {};
    };
    auto flag = [&](const char* key, bool& out) -> std::string {
        const auto it = j.find(key);
        if (it == j.end())
            return {};
        if (!it->is_boolean())
            return std::string("'") + key + "' must be true or false";
        out = it->get<bool>();
        return {};
    };

    std::string e;
    // This second read of the name is the one that reports it missing or not a text; the one above
    // only picks it up for the messages.
    if (!(e = text("soundIdConsts", d.soundIdConsts, true)).empty())
        return e;
    if (d.soundIdConsts.empty())
        return "'soundIdConsts' (the sound's name) must not be empty";
    // The || chain stops at the first reader that fails, and e then holds that reader's message.
    if (!(e = text("GUID_OBJECT", d.GUID_OBJECT, false)).empty() || !(e = flag("dirty", d.dirty)).empty() ||
        !(e = text("soundGroup", d.soundGroup, true)).empty() || !(e = flag("loop", d.loop)).empty() ||
        !(e = flag("AllowMultiple", d.AllowMultiple)).empty() ||
        !(e = number("StartSoundInterpolateTime", d.StartSoundInterpolateTime, 0.0, 60.0)).empty() ||
        !(e = number("StopSoundInterpolateTime", d.StopSoundInterpolateTime, 0.0, 60.0)).empty() ||
        !(e = number("pitchMin", d.pitchMin, -24.0, 24.0)).empty() ||
        !(e = number("pitchMax", d.pitchMax, -24.0, 24.0)).empty())
        return e;
    // Compared after both reads, so a table that gives just one of the two is checked against the
    // other's default.
    if (d.pitchMin > d.pitchMax)
        return "'pitchMin' must not be above 'pitchMax'";

    const int group = mixer.GroupIndex(d.soundGroup);
    if (group < 0) {
        std::string groups;
        for (const auto& g : mixer._allCurrentGroups)
            groups += (groups.empty() ? "" : ", ") + g.GroupToUse;
        return "soundGroup '" + d.soundGroup + "' is not a configured mixer group (the groups are " + groups +
               ")";
    }
    // The ceiling differs per group, so the volume can only be read once soundGroup is resolved.
    // With a group maximum of 0, -12 passes and 1 is refused.
    const double max = mixer._MixerVolumes[static_cast<std::size_t>(group)];
    if (!(e = number("volumeDecibels", d.volumeDecibels, -80.0, max)).empty())
        return e + " (the most group '" + d.soundGroup + "' allows is its maximum volume)";

    // Accepts a name or its index: "SmoothArrival" and 3 select the same curve. The range is
    // tested on the wide integer before it is narrowed to int.
    if (const auto it = j.find("InterpolateType"); it != j.end()) {
        bool ok = false;
        if (it->is_string()) {
            for (int k = 0; k < 5; ++k)
                if (it->get<std::string>() == kCurveNames[k]) {
                    d.InterpolateType = static_cast<CurveType>(k);
                    ok = true;
                }
        } else if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 4) {
            d.InterpolateType = static_cast<CurveType>(it->get<int>());
            ok = true;
        }
        if (!ok)
            return "'InterpolateType' must be None, Linear, SmoothDeparture, SmoothArrival or SmoothStep (or "
                   "0..4), "
                   "not " +
                   engine::DumpJson(*it);
    }

    const auto clips = j.find("clips");
    if (clips == j.end() || !clips->is_array() || clips->empty())
        return "'clips' must list at least one clip name";
    for (const engine::Json& c : *clips) {
        if (!c.is_string())
            return "'clips' must list clip names";
        // Clips are loaded while the table is read, so a missing one fails here and not when the
        // sound is first played. Clips already added stay in d, which the caller drops on an
        // error.
        auto clip = SoundClips::Load(c.get<std::string>());
        if (!clip.ok())
            return clip.error();
        d.clips.push_back(std::move(clip.value()));
    }
    return {};
}

} // namespace

std::string SoundTable::PathForScene(std::string_view sceneName) {
    return "data/sounds_" + std::string(sceneName) + ".json";
}

engine::Result<Definitions> SoundTable::Load(const std::string& relativePath) {
    auto mixer = MixerSettings::Load(MixerSettings::DefaultPath());
    if (!mixer.ok())
        return R::Fail(relativePath + ": the mixer settings cannot be read: " + mixer.error());
    std::ifstream in(engine::Paths::Asset(relativePath), std::ios::binary);
    if (!in)
        return R::Fail(relativePath + ": cannot be opened (looked in " +
                       engine::Paths::Asset(relativePath).string() + ")");
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), relativePath, *mixer.value());
}

engine::Result<Definitions> SoundTable::Parse(std::string_view text, const std::string& source,
                                              const MixerSettings& mixer) {
    engine::Result<engine::Json> parsed = engine::ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const engine::Json& j = parsed.value();
    // The tests run in this order because the lookup by key on a const object needs the key to be
    // there.
    if (!j.is_object() || !j.contains("CurrentSceneSounds") || !j["CurrentSceneSounds"].is_array())
        return R::Fail(source + ": expected an object with the list \"CurrentSceneSounds\"");
    for (const auto& [key, value] : j.items())
        if (key != "CurrentSceneSounds" && key != "comment")
            return R::Fail(source + ": '" + key + "' is not a field of a sound table");

    Definitions table;
    std::string errors;
    // Names of the good entries so far, used to catch repeats.
    std::set<std::string> names;
    const engine::Json& entries = j["CurrentSceneSounds"];
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto d = std::make_shared<AudioSerializedProperty>();
        std::string problem = ReadDefinition(entries[i], mixer, *d);
        std::string at = source + ": CurrentSceneSounds[" + std::to_string(i) + "]";
        if (!d->soundIdConsts.empty())
            at += " (" + d->soundIdConsts + ")";
        // The name is recorded only when the entry is good so far. If entry 0 "Jump" has a bad
        // field and entry 1 "Jump" is fine, just entry 0 is reported; the repeat shows up once
        // entry 0 is corrected.
        if (problem.empty() && !names.insert(d->soundIdConsts).second)
            problem = "a second definition named '" + d->soundIdConsts + "' (only the first would ever play)";
        // A bad entry does not end the loop, so one run lists the problems of the whole table, one
        // line each, such as "CurrentSceneSounds[1] (ZezudJump): 'loop' must be true or false"
        // after the source name.
        if (!problem.empty()) {
            errors += (errors.empty() ? "" : "\n") + at + ": " + problem;
            continue;
        }
        table.push_back(std::move(d));
    }
    // All or nothing: a single bad entry discards the good ones too, so a caller never gets a
    // partial table.
    if (!errors.empty())
        return R::Fail(errors);
    return R::Ok(std::move(table));
}

} // namespace Zorv::Audio
