/*
 * Turns a directory of JSON pattern files into checked templates, sorted by role and difficulty.
 * LoadDirectory takes the files in path order and hands each to Parse, which reads the header and
 * then the lists of parts through one Reader. ReadSpawnPoint, ReadObsticle and ReadPlatform check
 * an entry, build its authoring JSON and read that back into the info the template keeps. The
 * Reader holds the first error, which Parse turns into a failed result. One bad file, or too few
 * patterns for a rotation, fails the whole load.
 */
#include "game/world/PatternLibrary.h"

#include "engine/io/AssetFile.h"
#include "engine/io/Json.h"
#include "engine/io/JsonUtility.h"
#include "engine/io/Paths.h"
#include "game/world/PatternPrefabsFactory.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

namespace {

using engine::Json;

/// Where a portal pair may lead, in units: ahead of its entry by this much, and this high.
constexpr float kPortalMinAhead = 1.0f;
constexpr float kPortalMaxAhead = 8.0f;
// The height limits apply to the entry and the exit alike, and a y equal to a limit is accepted.
constexpr float kPortalLowest = -0.5f;
constexpr float kPortalHighest = 4.0f;

/// A length for messages: "2.5", "8".
std::string Units(float v) {
    std::ostringstream s;
    // Rounds to hundredths, so 2.456 gives "2.46" and 8 gives "8" without trailing zeros. The
    // checks compare the unrounded value, so only the message is affected.
    s << std::round(v * 100.0f) / 100.0f;
    return s.str();
}

/// Reads one pattern file's entries, keeping the first error with its place.
class Reader {
public:
    explicit Reader(std::string source) : _source(std::move(source)) {}

    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }

    // Returns false in every case so that a check can report and leave in one statement. A later
    // failure does not replace the stored message, so the author of a pattern sees the first cause
    // and not its consequences.
    bool Fail(const std::string& where, const std::string& message) {
        if (_error.empty())
            _error = _source + ": " + (where.empty() ? "" : where + ": ") + message;
        return false;
    }

    /// An object whose keys are all among `allowed`.
    bool Object(const Json& j, const std::string& where, std::initializer_list<std::string_view> allowed) {
        // Checks the kind of value and the spelling of its keys, not their presence: a missing key
        // is left to the field readers. Rejecting unknown keys matters because an optional field
        // with a misspelt name would otherwise silently keep its default.
        if (!j.is_object())
            return Fail(where, std::string("expected an object, found ") + engine::JsonTypeName(j));
        for (const auto& [key, value] : j.items()) {
            (void)value;
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
                std::string names;
                for (std::string_view a : allowed)
                    names += (names.empty() ? "" : ", ") + std::string(a);
                return Fail(where, "unknown field '" + key + "' (fields here: " + names + ")");
            }
        }
        return true;
    }

    bool Has(const Json& j, const char* key) const { return j.contains(key); }

    // Missing and optional counts as success and leaves `out` untouched, so the caller's initial
    // value is the default. The other field readers keep the same rule.
    bool Number(const Json& j, const char* key, const std::string& where, float& out, bool required, float lo,
                float hi) {
        if (!j.contains(key))
            return !required || Fail(where, std::string("field '") + key + "' is missing");
        const Json& v = j[key];
        if (!v.is_number())
            return Fail(where, std::string("field '") + key + "': expected a number, found " +
                                   engine::JsonTypeName(v));
        const double d = v.get<double>();
        // The finite test is separate because a NaN compares false with both limits and would pass
        // them. The range is tested on the double, before the value is narrowed to float.
        if (!std::isfinite(d) || d < lo || d > hi)
            return Fail(where, std::string("field '") + key + "': " + v.dump() + " is out of range (" +
                                   Short(lo) + " to " + Short(hi) + ")");
        out = static_cast<float>(d);
        return true;
    }

    // There is no `required` flag here: without the key, `out` keeps the value the caller put in.
    // ReadPlatform relies on this to pass in a default size that depends on the platform type.
    bool Int(const Json& j, const char* key, const std::string& where, int& out, int lo, int hi) {
        if (!j.contains(key))
            return true;
        const Json& v = j[key];
        if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
            return Fail(where, std::string("field '") + key + "': expected a whole number from " +
                                   std::to_string(lo) + " to " + std::to_string(hi) + ", found " + v.dump());
        out = v.get<int>();
        return true;
    }

    // Accepts JSON true and false only; a number such as 1 or the text "true" is an error.
    bool Bool(const Json& j, const char* key, const std::string& where, bool& out) {
        if (!j.contains(key))
            return true;
        if (!j[key].is_boolean())
            return Fail(where,
                        std::string("field '") + key + "': expected true or false, found " + j[key].dump());
        out = j[key].get<bool>();
        return true;
    }

    bool Text(const Json& j, const char* key, const std::string& where, std::string& out, bool required) {
        if (!j.contains(key))
            return !required || Fail(where, std::string("field '") + key + "' is missing");
        if (!j[key].is_string())
            return Fail(where, std::string("field '") + key + "': expected a text, found " +
                                   engine::JsonTypeName(j[key]));
        out = j[key].get<std::string>();
        return true;
    }

    /// [x, y] (or [x, y, z] when allowed), every number within +-1000 units.
    bool Point(const Json& j, const char* key, const std::string& where, float* out, int dims, bool required,
               bool allowZ = false) {
        if (!j.contains(key))
            return !required || Fail(where, std::string("field '") + key + "' is missing");
        const Json& v = j[key];
        // `out` must have room for `dims` numbers, or one more with allowZ. ReadPlatform therefore
        // passes an array of three for 'Target', and when the file gives only x and y the third
        // keeps its initial 0.
        const bool sizeOk = v.is_array() && (v.size() == static_cast<std::size_t>(dims) ||
                                             (allowZ && v.size() == static_cast<std::size_t>(dims + 1)));
        if (!sizeOk)
            return Fail(where, std::string("field '") + key + "': expected [x, y]" +
                                   (allowZ ? " or [x, y, z]" : "") + ", found " + v.dump());
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!v[i].is_number() || !std::isfinite(v[i].get<double>()) ||
                std::fabs(v[i].get<double>()) > 1000.0)
                return Fail(where,
                            std::string("field '") + key + "': " + v.dump() + " needs numbers within 1000");
            // Numbers are written as they are checked, so a failure at a later one leaves `out`
            // partly filled. Callers must drop the entry when this returns false.
            out[i] = v[i].get<float>();
        }
        return true;
    }

    // Reads an enum by its name. fromName decides what is valid and returns an empty optional for
    // an unknown name; `choices` is only text for the message, so the two must be kept in step by
    // hand.
    template <class E, class F>
    bool Name(const Json& j, const char* key, const std::string& where, E& out, bool required, F fromName,
              const char* choices) {
        if (!j.contains(key))
            return !required || Fail(where, std::string("field '") + key + "' is missing");
        const Json& v = j[key];
        if (!v.is_string())
            return Fail(where, std::string("field '") + key + "': expected one of " + choices + ", found " +
                                   v.dump());
        const auto value = fromName(v.get<std::string>());
        if (!value)
            return Fail(where, std::string("field '") + key + "': '" + v.get<std::string>() +
                                   "' is not one of " + choices);
        out = *value;
        return true;
    }

    /// An optional array field; each item read by fn(item, "field[i]").
    template <class F> bool Array(const Json& j, const char* key, const std::string& where, F fn) {
        if (!j.contains(key))
            return true;
        const Json& v = j[key];
        if (!v.is_array())
            return Fail(where, std::string("field '") + key + "': expected a list, found " +
                                   engine::JsonTypeName(v));
        // fn reports through the Reader and not by a return value, so the loop looks at failed()
        // before each item and stops after the first bad one. The place grows with nesting:
        // "platforms[2]" at the top, then "platforms[2] (SingleMovingPlatform).SpawnPointsData[0]"
        // for a point on that platform.
        for (std::size_t i = 0; i < v.size() && !failed(); ++i)
            fn(v[i], (where.empty() ? "" : where + ".") + key + "[" + std::to_string(i) + "]");
        return !failed();
    }

private:
    // Stream formatting keeps the limits short in messages: 60 is shown as "60", where
    // std::to_string would give "60.000000".
    static std::string Short(float f) {
        std::ostringstream s;
        s << f;
        return s.str();
    }

    std::string _source;
    std::string _error;
};

// These lists appear only in error messages. A name added to an enum's FromName function has to be
// added here too, or the message will leave out a valid choice.
constexpr const char* kDifficultyChoices = "Easy, Medium, Hard, MediumEasy, Reward";
constexpr const char* kMoveChoices = "Loop, OneTime";
constexpr const char* kPickUpChoices =
    "RandomBoost, Boost, Brocoly, Magnet, Shield, RocketBoost, GoldenFishCracker, "
    "BlueFishCracker, RedFishCracker, PurpleFishCracker, RandomFishCracker, "
    "OrangeRound, GreenSquare, BlueSquare, PinkArrow, GoldenStar, Coin, BigCoin";
constexpr const char* kPlatformChoices = "SingleStaticPlatform, DoubleStaticPlatform, TripleStaticPlatform, "
                                         "SingleMovingPlatform, DoubleMovingPlatform, TripleMovingPlatform, "
                                         "MovingWithPlayerPlatform, FallingPlatform";

// Decides which fields an entry may have and whether they go into its JSON. FallingPlatform is not
// among these types, so like the static ones it takes only its type and position.
bool IsMovingType(PlatformType t) {
    return t == PlatformType::SingleMovingPlatform || t == PlatformType::DoubleMovingPlatform ||
           t == PlatformType::TripleMovingPlatform || t == PlatformType::MovingWithPlayerPlatform;
}

// The size used when the entry gives none. Only the ferry's entry may hold 'Size', so for the
// other types this value is final; types not listed, FallingPlatform included, have size 1.
int SizeOfType(PlatformType t) {
    switch (t) {
    case PlatformType::DoubleStaticPlatform:
    case PlatformType::DoubleMovingPlatform:
        return 2;
    case PlatformType::TripleStaticPlatform:
    case PlatformType::TripleMovingPlatform:
        return 3;
    case PlatformType::MovingWithPlayerPlatform:
        return 2; // the ferry's default; its entry may choose another
    default:
        return 1;
    }
}

/// Reads a spawn point entry into its authoring record and info.
bool ReadSpawnPoint(Reader& r, const Json& j, const std::string& where,
                    PatternTemplate::SpawnPointPart& out) {
    // Both fields are required, so the initial values below never reach the record.
    if (!r.Object(j, where, {"Position", "WhatToSpawn"}))
        return false;
    float pos[2] = {0, 0};
    PickUpType type = PickUpType::RandomFishCracker;
    if (!r.Point(j, "Position", where, pos, 2, true) ||
        !r.Name(j, "WhatToSpawn", where, type, true, PickUpTypeFromName, kPickUpChoices))
        return false;
    out.data.Position = {pos[0], pos[1]};
    SpawnPointDeserializedInfo fields;
    fields.WhatToSpawn = type;
    out.data.SpawnPointJson = engine::JsonUtility::ToJson(fields);
    // The template reads its spawn points back through the authoring record.
    auto info = engine::JsonUtility::FromJson<SpawnPointDeserializedInfo>(out.data.SpawnPointJson);
    // A failure here means the JSON just written could not be read back. It is reported at the
    // entry's place like an author's mistake.
    if (!info.ok())
        return r.Fail(where, info.error());
    out.info = info.value();
    return true;
}

// Reads an obstacle entry of the pattern or of a platform. The template name comes first because
// the prefab it selects decides which other fields are allowed. `out` is filled only after the
// entry's own checks have passed.
bool ReadObsticle(Reader& r, const PatternPrefabsFactory& factory, const Json& j, const std::string& where,
                  PatternTemplate::ObsticlePart& out) {
    std::string name;
    if (!r.Text(j, "Obsticle", where, name, true))
        return false;
    const PatternPrefabsFactory::ObsticlePrefab* prefab = factory.GetObsticlePrefabByName(name);
    if (prefab == nullptr)
        return r.Fail(where, "field 'Obsticle': '" + name + "' is not one of " + factory.ObsticleNames());
    const std::string at = where + " (" + name + ")";
    // Movement fields on a template that does not move are rejected as unknown instead of being
    // ignored.
    if (prefab->moving) {
        if (!r.Object(j, at,
                      {"Obsticle", "Position", "TargetPos", "TriggerPos", "MoveOnStart", "Time", "MoveType"}))
            return false;
    } else if (!r.Object(j, at, {"Obsticle", "Position"})) {
        return false;
    }
    float pos[2] = {0, 0}, target[2] = {0, 0}, trigger[2] = {0, 0};
    ObsticleDeserializedInfo fields;
    // The calls for movement fields also run for a still obstacle, where the key check above has
    // ruled those keys out, so they succeed at once and leave the defaults.
    if (!r.Point(j, "Position", at, pos, 2, true) || !r.Point(j, "TargetPos", at, target, 2, false) ||
        !r.Point(j, "TriggerPos", at, trigger, 2, false) ||
        !r.Bool(j, "MoveOnStart", at, fields.MoveOnStart) ||
        !r.Number(j, "Time", at, fields.Time, false, 0.05f, 60.0f) ||
        !r.Name(j, "MoveType", at, fields.MoveType, false, MovementTypeFromName, kMoveChoices))
        return false;
    if (prefab->moving && !r.Has(j, "TargetPos"))
        return r.Fail(at, "field 'TargetPos' is missing (a moving obstacle needs where to go)");
    // A moving obstacle needs one way to start. With MoveOnStart true the trigger position may be
    // left out and stays (0, 0); with it false or absent the position is required.
    if (prefab->moving && !fields.MoveOnStart && !r.Has(j, "TriggerPos"))
        return r.Fail(at, "field 'TriggerPos' is missing (it neither moves on start nor has a trigger)");
    fields.TargetPos = {target[0], target[1]};
    fields.TriggerPos = {trigger[0], trigger[1]};
    out.data.Position = {pos[0], pos[1]};
    out.data.ObsticleType = prefab->type;
    out.data.Template = prefab->name;
    engine::Json serialised = engine::Json::object();
    serialised["Type"] = static_cast<int>(prefab->type);
    // The JSON object is named in the loop's initialiser so that it lives as long as the loop;
    // items() called on a temporary could leave the loop with a dangling reference. A still
    // obstacle's JSON holds only its type.
    if (prefab->moving)
        for (const engine::Json fieldsJson = engine::JsonUtility::ToJsonValue(fields);
             const auto& [key, value] : fieldsJson.items())
            serialised[key] = value;
    out.data.ObsticleJson = engine::DumpJson(serialised);
    auto info = engine::JsonUtility::FromJson<ObsticleDeserializedInfo>(out.data.ObsticleJson);
    if (!info.ok())
        return r.Fail(at, info.error());
    out.info = info.value();
    // Points into the factory's record instead of copying it, so the pointer is valid only while
    // the factory keeps that record. Parse passes the shared factory to the template, and
    // LoadDirectory stores it in the library.
    out.prefab = &prefab->prefab;
    out.moving = prefab->moving;
    return true;
}

// Reads a platform with the spawn points and obstacles on it. The type decides the allowed fields,
// then the values are read, then the combinations are checked, and last the template is looked up
// and the authoring JSON written.
bool ReadPlatform(Reader& r, const PatternPrefabsFactory& factory, const Json& j, const std::string& where,
                  PatternTemplate::PlatformPart& out) {
    PlatformType type = PlatformType::SingleStaticPlatform;
    // This call cannot succeed, since the value is known not to be an object; it is made for its
    // message. The test comes first because the type must be looked up by key before the allowed
    // fields are known.
    if (!j.is_object())
        return r.Object(j, where, {});
    if (!r.Name(j, "PlatformType", where, type, true, PlatformTypeFromName, kPlatformChoices))
        return false;
    const std::string at = where + " (" + std::string(PlatformTypeName(type)) + ")";
    const bool ferry = type == PlatformType::MovingWithPlayerPlatform;
    // The ferry has its own, shorter list: it may choose a size and must have a target, but takes
    // no timing, trigger or speed fields. The other moving types take those and no 'Size'.
    if (ferry) {
        if (!r.Object(j, at,
                      {"PlatformType", "Position", "Size", "Target", "SpawnPointsData", "ObsticlesData"}))
            return false;
    } else if (IsMovingType(type)) {
        if (!r.Object(j, at,
                      {"PlatformType", "Position", "Target", "TimeForAnimation", "MoveType", "MoveOnStart",
                       "TriggerPosition", "NeedCollisionCheck", "LinearSpeed", "SpawnPointsData",
                       "ObsticlesData"}))
            return false;
    } else if (!r.Object(j, at, {"PlatformType", "Position"})) {
        return false;
    }
    float pos[2] = {0, 0}, target[3] = {0, 0, 0}, trigger[2] = {0, 0};
    PlatformDeserializedInfo fields;
    // Starts at the type's default, which the optional 'Size' below may replace: a ferry with no
    // 'Size' gets 2, one with "Size": 3 gets 3.
    int size = SizeOfType(type);
    if (!r.Point(j, "Position", at, pos, 2, true) || !r.Point(j, "Target", at, target, 2, false, true) ||
        !r.Point(j, "TriggerPosition", at, trigger, 2, false) ||
        !r.Number(j, "TimeForAnimation", at, fields.TimeForAnimation, false, 0.05f, 60.0f) ||
        !r.Name(j, "MoveType", at, fields.MoveType, false, MovementTypeFromName, kMoveChoices) ||
        !r.Bool(j, "MoveOnStart", at, fields.MoveOnStart) ||
        !r.Bool(j, "NeedCollisionCheck", at, fields.NeedCollisionCheck) ||
        !r.Number(j, "LinearSpeed", at, out.linearSpeed, false, 0.1f, 30.0f) ||
        !r.Int(j, "Size", at, size, 1, 3))
        return false;
    fields.Target = {target[0], target[1], target[2]};
    fields.TriggerPosition = {trigger[0], trigger[1]};
    fields.StopPlayerMovement = ferry;
    // Presence is recorded apart from the value because a trigger at [0, 0] is valid and looks the
    // same as the default.
    out.hasTrigger = r.Has(j, "TriggerPosition");
    if (out.hasTrigger && fields.MoveOnStart)
        return r.Fail(at, "a platform that moves on start takes no 'TriggerPosition'");
    // LinearSpeed, MoveOnStart and a trigger are alternative ways to set a platform moving. The
    // check above excludes the last two together, and this one excludes either of them beside a
    // speed.
    if (out.linearSpeed > 0.0f && (fields.MoveOnStart || out.hasTrigger))
        return r.Fail(at, "'LinearSpeed' moves the platform on its own; it takes neither 'MoveOnStart' nor "
                          "'TriggerPosition'");
    if (ferry && !r.Has(j, "Target"))
        return r.Fail(at, "field 'Target' is missing (where the ferry carries the hero)");
    // Catches a destination that nothing would lead to. A SingleMovingPlatform with only a
    // 'Target' is refused; adding "MoveOnStart": true or leaving out the 'Target' makes it pass.
    // The ferry is exempt, as its entry cannot hold any of the three.
    if (IsMovingType(type) && !ferry && r.Has(j, "Target") && !fields.MoveOnStart && !out.hasTrigger &&
        out.linearSpeed <= 0.0f)
        return r.Fail(at, "it has a 'Target' but nothing moves it: set 'MoveOnStart', 'TriggerPosition' or "
                          "'LinearSpeed'");
    // The parts on the platform are read with the same Reader, so an error in one of them makes
    // Array return false and ends the platform too.
    if (!r.Array(j, "SpawnPointsData", at,
                 [&](const Json& item, const std::string& w) {
                     PatternTemplate::SpawnPointPart s;
                     if (ReadSpawnPoint(r, item, w, s))
                         out.spawnPoints.push_back(std::move(s));
                 }) ||
        !r.Array(j, "ObsticlesData", at, [&](const Json& item, const std::string& w) {
            PatternTemplate::ObsticlePart o;
            if (ReadObsticle(r, factory, item, w, o))
                out.obsticles.push_back(std::move(o));
        }))
        return false;
    // The platform's own JSON carries the records of its parts, so they must be copied into the
    // fields before those are serialised below.
    for (const auto& s : out.spawnPoints)
        fields.SpawnPointsData.push_back(s.data);
    for (const auto& o : out.obsticles)
        fields.ObsticlesData.push_back(o.data);

    out.size = size;
    // Not every type and size need have a template. The lookup gives null for a missing pair,
    // which becomes an error here so that no part is kept without a prefab.
    out.prefab = factory.GetPlatformByType(type, size);
    if (out.prefab == nullptr)
        return r.Fail(at, "there is no " + std::string(PlatformTypeName(type)) + " template of size " +
                              std::to_string(size));
    out.data.Position = {pos[0], pos[1]};
    out.data.PlatformType = type;
    engine::Json serialised = engine::Json::object();
    serialised["Size"] = size;
    serialised["PlatformType"] = static_cast<int>(type);
    // Types that do not move write only their size and type, since their entries cannot set any of
    // the other fields.
    if (IsMovingType(type)) {
        for (const engine::Json fieldsJson = engine::JsonUtility::ToJsonValue(fields);
             const auto& [key, value] : fieldsJson.items())
            serialised[key] = value;
        // The speed is kept in `out` and not in the fields, so the loop above does not write it
        // and it is added by hand.
        if (out.linearSpeed > 0.0f)
            serialised["LinearSpeed"] = out.linearSpeed;
    }
    out.data.PlatformJson = engine::DumpJson(serialised);
    // The template reads the platform back through its authoring record.
    auto info = engine::JsonUtility::FromJson<PlatformDeserializedInfo>(out.data.PlatformJson);
    if (!info.ok())
        return r.Fail(at, info.error());
    out.info = std::move(info.value());
    return true;
}

} // namespace

// Builds one template from the text of a pattern file. `source` serves as the prefix of error
// messages and also gives the template its name, so it should look like a file path. Nothing is
// returned for a file with an error, not even the parts read before it.
engine::Result<std::shared_ptr<PatternTemplate>>
PatternLibrary::Parse(std::string_view text, const std::string& source,
                      std::shared_ptr<const PatternPrefabsFactory> factory) {
    using R = engine::Result<std::shared_ptr<PatternTemplate>>;
    if (!factory)
        return R::Fail(source + ": no part templates to build it from");
    auto parsed = engine::ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const Json& j = parsed.value();
    Reader r(source);
    auto t = std::make_shared<PatternTemplate>(factory);
    t->file = source;
    // The name that Find looks for is the file name without its extension: "patterns/bridge.json"
    // gives "bridge".
    std::string stem = std::filesystem::path(source).stem().string();
    t->name = stem;
    std::string role = "Pool";
    // The header stops at its first error, before the parts are read. PatternSizeX has to be known
    // by then because the portals are checked against it.
    if (!r.Object(j, "",
                  {"Description", "Role", "Difficulty", "PatternSizeX", "platforms", "obstacles",
                   "spawnPoints", "lateSpawnPoints", "savePlatforms", "cameraMarks", "tutorialTriggers",
                   "portals"}) ||
        !r.Text(j, "Description", "", t->description, false) || !r.Text(j, "Role", "", role, false) ||
        !r.Name(j, "Difficulty", "", t->Difficulty, true, PatternDifficultyFromName, kDifficultyChoices) ||
        !r.Number(j, "PatternSizeX", "", t->PatternSizeX, true, 1.0f, 80.0f))
        return R::Fail(r.error());
    // Role is optional and means Pool when absent. The names are compared exactly, so "start" is
    // refused.
    if (role == "Pool")
        t->role = PatternRole::Pool;
    else if (role == "Start")
        t->role = PatternRole::Start;
    else if (role == "Tutorial")
        t->role = PatternRole::Tutorial;
    else
        return R::Fail(source + ": field 'Role': '" + role + "' is not one of Pool, Start, Tutorial");

    // The results of these Array calls are ignored on purpose: each callback stores a part only if
    // it was read whole, and after an error the later lists process no items. The failed() check
    // after the last list is what stops a partial template from being returned.
    r.Array(j, "platforms", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::PlatformPart p;
        if (ReadPlatform(r, *factory, item, w, p))
            t->platforms.push_back(std::move(p));
    });
    r.Array(j, "obstacles", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::ObsticlePart o;
        if (ReadObsticle(r, *factory, item, w, o))
            t->obsticles.push_back(std::move(o));
    });
    r.Array(j, "spawnPoints", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::SpawnPointPart s;
        if (ReadSpawnPoint(r, item, w, s))
            t->spawnPoints.push_back(std::move(s));
    });
    r.Array(j, "lateSpawnPoints", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::SpawnPointPart s;
        if (ReadSpawnPoint(r, item, w, s))
            t->lateSpawnPoints.push_back(std::move(s));
    });
    r.Array(j, "savePlatforms", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::SavePlatformPart s;
        float pos[2] = {0, 0};
        if (r.Object(item, w, {"Position", "Width"}) && r.Point(item, "Position", w, pos, 2, true) &&
            r.Number(item, "Width", w, s.Width, true, 0.5f, 40.0f)) {
            s.Position = {pos[0], pos[1]};
            t->savePlatforms.push_back(s);
        }
    });
    r.Array(j, "cameraMarks", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::CameraMarkPart m;
        float pos[2] = {0, 0};
        if (r.Object(item, w, {"Tag", "Position"}) && r.Text(item, "Tag", w, m.Tag, true) &&
            r.Point(item, "Position", w, pos, 2, true)) {
            if (m.Tag != "CameraPostpone" && m.Tag != "CameraBringCloser") {
                r.Fail(w, "field 'Tag': '" + m.Tag + "' is not one of CameraPostpone, CameraBringCloser");
                return;
            }
            m.Position = {pos[0], pos[1]};
            t->cameraMarks.push_back(m);
        }
    });
    r.Array(j, "tutorialTriggers", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::ZonePart z;
        // A zone without 'Size' is 1 wide and 6 high.
        float pos[2] = {0, 0}, size[2] = {1.0f, 6.0f};
        if (r.Object(item, w, {"Position", "Size"}) && r.Point(item, "Position", w, pos, 2, true) &&
            r.Point(item, "Size", w, size, 2, false)) {
            if (size[0] <= 0.0f || size[1] <= 0.0f) {
                r.Fail(w, "field 'Size': both sides must be more than 0");
                return;
            }
            z.Position = {pos[0], pos[1]};
            z.Size = {size[0], size[1]};
            t->tutorialTriggers.push_back(z);
        }
    });
    r.Array(j, "portals", "", [&](const Json& item, const std::string& w) {
        PatternTemplate::PortalPart p;
        float entry[2] = {0, 0}, exit[2] = {0, 0};
        if (!r.Object(item, w, {"Entry", "Exit"}) || !r.Point(item, "Entry", w, entry, 2, true) ||
            !r.Point(item, "Exit", w, exit, 2, true))
            return;
        // The camera follows the hero only sideways and catches up with him gradually: the exit
        // must lie ahead of the entry (one behind it would send him round for good), near enough
        // that he stays on the screen, and no higher than the screen shows.
        const float ahead = exit[0] - entry[0];
        // With the entry at x 3, an exit at 5.5 is 2.5 ahead and passes, while one at 12 is 9
        // ahead and is refused.
        if (ahead < kPortalMinAhead || ahead > kPortalMaxAhead) {
            r.Fail(w, "field 'Exit': " + Units(ahead) + " ahead of 'Entry', must be " +
                          Units(kPortalMinAhead) + " to " + Units(kPortalMaxAhead));
            return;
        }
        // Two comparisons are enough for both portals because the exit is already known to lie at
        // least 1 ahead of the entry: the entry's lower bound and the exit's upper bound then hold
        // for the other one too.
        if (entry[0] < 0.0f || exit[0] > t->PatternSizeX) {
            r.Fail(w, std::string("field '") + (entry[0] < 0.0f ? "Entry" : "Exit") +
                          "': both portals must lie inside the pattern (x from 0 to PatternSizeX " +
                          Units(t->PatternSizeX) + ")");
            return;
        }
        for (const auto& [name, y] : {std::pair{"Entry", entry[1]}, std::pair{"Exit", exit[1]}})
            if (y < kPortalLowest || y > kPortalHighest) {
                r.Fail(w, std::string("field '") + name + "': y " + Units(y) + " must be " +
                              Units(kPortalLowest) + " to " + Units(kPortalHighest));
                return;
            }
        p.Entry = {entry[0], entry[1]};
        p.Exit = {exit[0], exit[1]};
        t->portals.push_back(p);
    });
    if (r.failed())
        return R::Fail(r.error());
    if (t->platforms.empty())
        return R::Fail(source + ": field 'platforms': a pattern needs at least one platform");
    // Counted only after the Reader's errors are ruled out, since a zone that failed to read would
    // be missing here and give a misleading count.
    if (t->role == PatternRole::Tutorial && t->tutorialTriggers.size() != 2)
        return R::Fail(
            source + ": field 'tutorialTriggers': the tutorial pattern needs two zones (jump, crouch), not " +
            std::to_string(t->tutorialTriggers.size()));
    return R::Ok(std::move(t));
}

// Loads the .json files directly inside `dir`, without going into subdirectories. `shownAs` stands
// for the directory in messages and template sources, so the real path is not shown in them.
engine::Result<PatternLibrary>
PatternLibrary::LoadDirectory(const std::filesystem::path& dir, const std::string& shownAs,
                              std::shared_ptr<const PatternPrefabsFactory> factory) {
    using R = engine::Result<PatternLibrary>;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Errors are collected in `ec` while opening and advancing, and the test after the loop tells
    // a listing cut short from a complete one.
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json")
            files.push_back(it->path());
    if (ec)
        return R::Fail(shownAs + ": cannot be read (" + ec.message() + ")");
    // The order of a directory listing is unspecified. Sorting fixes the order of the pools and,
    // when several files are bad, which one is reported.
    std::sort(files.begin(), files.end());
    PatternLibrary lib;
    lib.factory = factory;
    for (const auto& f : files) {
        const std::string source = shownAs + "/" + f.filename().string();
        std::ifstream in(f, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // A file that could not be opened has its fail bit set without the end-of-file bit, so it
        // is reported here and not passed to the parser as empty text.
        if (!in && !in.eof())
            return R::Fail(source + ": cannot be read");
        auto t = Parse(text.str(), source, factory);
        if (!t.ok())
            return R::Fail(t.error());
        PatternTemplateRef ref = std::move(t.value());
        switch (ref->role) {
        case PatternRole::Start:
            // A second file with this role is an error naming the first. With a.json and b.json
            // both marked Start, the message is about b.json and mentions a.json.
            if (lib.StartingPattern)
                return R::Fail(source + ": field 'Role': " + lib.StartingPattern->file +
                               " is the starting pattern already");
            lib.StartingPattern = ref;
            break;
        case PatternRole::Tutorial:
            if (lib.TutorialPattern)
                return R::Fail(source + ": field 'Role': " + lib.TutorialPattern->file +
                               " is the tutorial pattern already");
            lib.TutorialPattern = ref;
            break;
        case PatternRole::Pool:
            // Difficulty sorts only the patterns with the Pool role; the starting and tutorial
            // patterns must give one as well, but it does not put them into a pool.
            switch (ref->Difficulty) {
            case PatternDifficulty::Easy:
                lib.EasyPatterns.push_back(ref);
                break;
            case PatternDifficulty::Medium:
                lib.MediumPatterns.push_back(ref);
                break;
            case PatternDifficulty::Hard:
                lib.HardPatterns.push_back(ref);
                break;
            case PatternDifficulty::Reward:
                lib.RewardPatterns.push_back(ref);
                break;
            // Such a pattern is still added to `patterns` below, so Find returns it and
            // MaxPatternWidth counts it.
            case PatternDifficulty::MediumEasy:
                break; // no pool draws from it
            }
            break;
        }
        // Comes last because the move empties `ref`, which the switch above still needs.
        lib.patterns.push_back(std::move(ref));
    }
    if (!lib.StartingPattern)
        return R::Fail(shownAs + ": no pattern has \"Role\": \"Start\" (the track starts with it)");
    if (!lib.TutorialPattern)
        return R::Fail(shownAs +
                       ": no pattern has \"Role\": \"Tutorial\" (runs before the tutorial is done place it)");
    const std::pair<const char*, std::size_t> pools[] = {{"Easy", lib.EasyPatterns.size()},
                                                         {"Medium", lib.MediumPatterns.size()},
                                                         {"Hard", lib.HardPatterns.size()}};
    // Each of the three pools is checked by itself, so a surplus of Easy patterns does not make up
    // for too few Hard ones. The starting and tutorial patterns are not counted.
    for (const auto& [name, count] : pools)
        if (count < static_cast<std::size_t>(MIN_POOL_PATTERNS))
            return R::Fail(shownAs + ": " + std::to_string(count) + " " + name +
                           " patterns; a rotation draws " + std::to_string(MIN_POOL_PATTERNS) +
                           " different ones, so it needs at least that many");
    if (lib.RewardPatterns.empty())
        return R::Fail(shownAs + ": no Reward pattern (every rotation places one)");
    return R::Ok(std::move(lib));
}

// Loads the game's own patterns from the asset directory; the shown name makes messages begin with
// "patterns".
engine::Result<PatternLibrary> PatternLibrary::Load(std::shared_ptr<const PatternPrefabsFactory> factory) {
    return LoadDirectory(engine::Paths::Asset("patterns"), "patterns", std::move(factory));
}

// Compares whole names, case included, in a linear search over the patterns of every role. The
// caller must handle the null returned for an unknown name.
PatternTemplateRef PatternLibrary::Find(std::string_view name) const {
    for (const auto& p : patterns)
        if (p->name == name)
            return p;
    return nullptr;
}

// Covers the starting, tutorial and MediumEasy patterns as well as the pools. A library without
// patterns gives 0.
float PatternLibrary::MaxPatternWidth() const {
    float w = 0.0f;
    for (const auto& p : patterns)
        w = std::max(w, p->PatternSizeX);
    return w;
}
