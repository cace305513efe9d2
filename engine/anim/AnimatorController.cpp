/*
 * Turns controller files in JSON into AnimatorController objects. Load answers from a cache by
 * path, or reads the text and passes it to Parse. Parse goes through parameters, clips, states,
 * the default state and then transitions, because the later parts name the earlier ones and are
 * stored as indexes into them. The helpers throw Failure at the first bad entry, and Parse turns
 * that into a failed Result that starts with the source name. The animator uses the indexes,
 * durations and key lists without checking them again, so the checks made here must stay.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/io/AssetFile.h"
#include "engine/io/Json.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace engine {
namespace {

// Carries an error text out of nested parsing. It does not derive from std::exception, so Parse
// needs a separate catch for it, and the helpers must only be called inside Parse's try block.
struct Failure {
    std::string message;
};

// Returns a reference into `obj`, which must outlive its use. `where` is the entry's place in the
// file and starts the error text.
const Json& Need(const Json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end())
        throw Failure{where + ": \"" + key + "\" is missing"};
    return *it;
}

// Converts nothing: a number or a flag where a text belongs is an error.
std::string Text(const Json& v, const std::string& where) {
    if (!v.is_string())
        throw Failure{where + ": expected a text"};
    return v.get<std::string>();
}

float Number(const Json& v, const std::string& where) {
    if (!v.is_number())
        throw Failure{where + ": expected a number"};
    const float f = v.get<float>();
    // 1e39 reads as infinity: it would surface later, far from this file, as a physics error.
    if (!std::isfinite(f))
        throw Failure{where + ": " + v.dump() + " is not a finite number"};
    return f;
}

// Makes a misspelt key an error; an optional key written wrongly would otherwise be ignored and
// its default used.
void OnlyKeys(const Json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
    if (std::string e = UnknownKeyError(object, allowed); !e.empty())
        throw Failure{where + ": " + e};
}

// Alpha is left out on purpose here: its keys are plain numbers in value[0], while a colour fills
// all four values.
bool IsColorProperty(ClipProperty p) { return p == ClipProperty::Color; }

// Names must match exactly, including case. A new property needs an entry here, its value form in
// ParseClip and a case in Animator::Sample.
ClipProperty PropertyFrom(const std::string& name, const std::string& where) {
    static const std::map<std::string, ClipProperty> kNames = {
        {"position.x", ClipProperty::PositionX}, {"position.y", ClipProperty::PositionY},
        {"position.z", ClipProperty::PositionZ}, {"scale.x", ClipProperty::ScaleX},
        {"scale.y", ClipProperty::ScaleY},       {"scale.z", ClipProperty::ScaleZ},
        {"rotation", ClipProperty::Rotation},    {"active", ClipProperty::Active},
        {"color", ClipProperty::Color},          {"alpha", ClipProperty::Alpha},
    };
    auto it = kNames.find(name);
    if (it == kNames.end())
        throw Failure{where + ": unknown property \"" + name +
                      "\" (position.x|y|z, scale.x|y|z, rotation, active, color, alpha)"};
    return it->second;
}

// Builds one clip or throws. The place text grows on the way down, so an error reads like "clip
// 'walk'.curves[0].keys[2].time: ...".
AnimationClip ParseClip(const std::string& name, const Json& j, const std::string& where) {
    if (!j.is_object())
        throw Failure{where + ": expected an object"};
    OnlyKeys(j, where, {"duration", "loop", "curves", "events"});
    AnimationClip clip;
    clip.name = name;
    clip.duration = Number(Need(j, "duration", where), where + ".duration");
    // The animator divides by the duration for exit times and event passes and wraps looping time
    // with it, so 0 must not get through.
    if (!(clip.duration > 0.0f))
        throw Failure{where + ".duration: must be more than 0"};
    if (auto it = j.find("loop"); it != j.end()) {
        if (!it->is_boolean())
            throw Failure{where + ".loop: expected true or false"};
        clip.loop = it->get<bool>();
    }
    if (auto it = j.find("curves"); it != j.end()) {
        if (!it->is_array())
            throw Failure{where + ".curves: expected an array"};
        for (std::size_t c = 0; c < it->size(); ++c) {
            const Json& cj = (*it)[c];
            const std::string cw = where + ".curves[" + std::to_string(c) + "]";
            if (!cj.is_object())
                throw Failure{cw + ": expected an object"};
            OnlyKeys(cj, cw, {"path", "property", "keys"});
            ClipCurve curve;
            // The path is optional; the animator takes an empty one as its own object.
            if (auto p = cj.find("path"); p != cj.end())
                curve.path = Text(*p, cw + ".path");
            curve.property = PropertyFrom(Text(Need(cj, "property", cw), cw + ".property"), cw);
            const Json& keys = Need(cj, "keys", cw);
            // The animator reads the first and last key without asking whether there are any.
            if (!keys.is_array() || keys.empty())
                throw Failure{cw + ".keys: expected a non-empty array"};
            // Starts below 0 so that a first key at 0 passes the order check.
            float last = -1.0f;
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const Json& kj = keys[k];
                const std::string kw = cw + ".keys[" + std::to_string(k) + "]";
                if (!kj.is_object())
                    throw Failure{kw + ": expected an object"};
                OnlyKeys(kj, kw, {"time", "value", "ease"});
                ClipKey key;
                key.time = Number(Need(kj, "time", kw), kw + ".time");
                // Equal times are allowed and make a jump, so 0, 0.5, 0.5 passes while 0, 0.5, 0.4
                // fails. The small slack lets a key meant for the clip's end pass despite
                // rounding.
                if (key.time < last || key.time < 0.0f || key.time > clip.duration + 1e-6f)
                    throw Failure{kw + ".time: keys must be in order within 0.." +
                                  std::to_string(clip.duration)};
                last = key.time;
                const Json& v = Need(kj, "value", kw);
                if (IsColorProperty(curve.property)) {
                    // A value that is not a text becomes an empty optional, so it gets the same
                    // error as a malformed colour.
                    auto color = v.is_string() ? Color::FromHex(v.get<std::string>()) : std::nullopt;
                    if (!color)
                        throw Failure{kw + ".value: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\""};
                    key.value[0] = color->r;
                    key.value[1] = color->g;
                    key.value[2] = color->b;
                    key.value[3] = color->a;
                } else if (curve.property == ClipProperty::Active) {
                    if (!v.is_boolean())
                        throw Failure{kw + ".value: expected true or false"};
                    // Flags are stored as 1 and 0, and the animator switches the object on from
                    // 0.5 upwards.
                    key.value[0] = v.get<bool>() ? 1.0f : 0.0f;
                } else {
                    key.value[0] = Number(v, kw + ".value");
                }
                // The ease shapes the span from this key to the next, so on the last key it has no
                // effect.
                if (auto e = kj.find("ease"); e != kj.end()) {
                    auto ease = EaseTypeFromName(Text(*e, kw + ".ease"));
                    if (!ease)
                        throw Failure{kw + ".ease: unknown ease \"" + e->get<std::string>() + "\""};
                    key.ease = *ease;
                }
                curve.keys.push_back(key);
            }
            clip.curves.push_back(std::move(curve));
        }
    }
    if (auto it = j.find("events"); it != j.end()) {
        if (!it->is_array())
            throw Failure{where + ".events: expected an array"};
        // Unlike keys, events may be listed in any order, since the animator tests each one on its
        // own.
        for (std::size_t e = 0; e < it->size(); ++e) {
            const std::string ew = where + ".events[" + std::to_string(e) + "]";
            const Json& ej = (*it)[e];
            if (!ej.is_object())
                throw Failure{ew + ": expected an object"};
            OnlyKeys(ej, ew, {"time", "function"});
            ClipEvent ev;
            ev.time = Number(Need(ej, "time", ew), ew + ".time");
            // An event at the very end is allowed, with the same slack as keys.
            if (ev.time < 0.0f || ev.time > clip.duration + 1e-6f)
                throw Failure{ew + ".time: must lie within the clip"};
            ev.function = Text(Need(ej, "function", ew), ew + ".function");
            clip.events.push_back(std::move(ev));
        }
    }
    return clip;
}

// Controllers loaded so far, by relative path. Entries are not removed, so a file changed during
// the run is not read again. There is no lock, so Load must not run on two threads at once.
std::map<std::string, std::shared_ptr<const AnimatorController>>& Cache() {
    static std::map<std::string, std::shared_ptr<const AnimatorController>> cache;
    return cache;
}

} // namespace

// A linear search giving the index, or -1 for an unknown name. Parse also calls it on the
// half-built controller to catch duplicates and to resolve conditions.
int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Returns the index that the animator keeps as its current state, or -1 for an unknown name.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// Returns either a complete controller or an error; a half-built one is dropped with `c`. It does
// not touch the cache, so a text parsed directly is not shared through Load.
Result<std::shared_ptr<const AnimatorController>> AnimatorController::Parse(std::string_view text,
                                                                            std::string source) {
    using R = Result<std::shared_ptr<const AnimatorController>>;
    Result<Json> parsed = ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const Json& j = parsed.value();
    auto c = std::make_shared<AnimatorController>();
    // Copied, not moved, because the error paths below still need `source`.
    c->source = source;
    try {
        if (!j.is_object())
            throw Failure{"the top level must be an object"};
        OnlyKeys(j, "controller",
                 {"updateMode", "parameters", "clips", "states", "defaultState", "transitions"});
        if (auto it = j.find("updateMode"); it != j.end()) {
            const std::string mode = Text(*it, "updateMode");
            if (mode != "scaled" && mode != "unscaled")
                throw Failure{"updateMode: must be \"scaled\" or \"unscaled\""};
            c->unscaledTime = mode == "unscaled";
        }
        if (auto it = j.find("parameters"); it != j.end()) {
            if (!it->is_array())
                throw Failure{"parameters: expected an array"};
            for (std::size_t i = 0; i < it->size(); ++i) {
                const std::string w = "parameter " + std::to_string(i);
                const Json& pj = (*it)[i];
                if (!pj.is_object())
                    throw Failure{w + ": expected an object"};
                OnlyKeys(pj, w, {"name", "type", "default"});
                AnimatorParameter p;
                p.name = Text(Need(pj, "name", w), w + ".name");
                // From here on errors give the parameter's name, which is easier to find in the
                // file than its number.
                const std::string type = Text(Need(pj, "type", w), "parameter '" + p.name + "'.type");
                if (type != "bool" && type != "trigger")
                    throw Failure{"parameter '" + p.name + "': type must be \"bool\" or \"trigger\""};
                p.type = type == "bool" ? AnimatorParameter::Type::Bool : AnimatorParameter::Type::Trigger;
                if (auto d = pj.find("default"); d != pj.end() && d->is_boolean())
                    p.defaultValue = d->get<bool>();
                // Checked before the push, so the search sees only earlier parameters and does not
                // match this one.
                if (c->FindParameter(p.name) >= 0)
                    throw Failure{"parameter '" + p.name + "' is listed twice"};
                c->parameters.push_back(std::move(p));
            }
        }
        // Needed only while parsing: states name their clip in the file but store its index.
        std::map<std::string, int> clipIndex;
        if (auto it = j.find("clips"); it != j.end()) {
            if (!it->is_object())
                throw Failure{"clips: expected an object of named clips"};
            for (auto ci = it->begin(); ci != it->end(); ++ci) {
                // The size before the push is the index the new clip is about to get.
                clipIndex[ci.key()] = static_cast<int>(c->clips.size());
                c->clips.push_back(ParseClip(ci.key(), ci.value(), "clip '" + ci.key() + "'"));
            }
        }
        const Json& states = Need(j, "states", "controller");
        // The animator enters a state as soon as the controller is set, so there must be at least
        // one.
        if (!states.is_array() || states.empty())
            throw Failure{"states: expected a non-empty array"};
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string w = "state " + std::to_string(i);
            const Json& sj = states[i];
            if (!sj.is_object())
                throw Failure{w + ": expected an object"};
            OnlyKeys(sj, w, {"name", "clip", "speed"});
            AnimatorState s;
            s.name = Text(Need(sj, "name", w), w + ".name");
            // A null clip means the same as leaving the key out: a state that plays nothing.
            if (auto cl = sj.find("clip"); cl != sj.end() && !cl->is_null()) {
                const std::string clipName = Text(*cl, "state '" + s.name + "'.clip");
                auto found = clipIndex.find(clipName);
                if (found == clipIndex.end())
                    throw Failure{"state '" + s.name + "': no clip named '" + clipName + "'"};
                s.clip = found->second;
            }
            // Any finite speed is accepted, 0 and negative ones included.
            if (auto sp = sj.find("speed"); sp != sj.end())
                s.speed = Number(*sp, "state '" + s.name + "'.speed");
            if (c->FindState(s.name) >= 0)
                throw Failure{"state '" + s.name + "' is listed twice"};
            c->states.push_back(std::move(s));
        }
        if (auto d = j.find("defaultState"); d != j.end()) {
            const std::string name = Text(*d, "defaultState");
            // Looked up after all states are read, so the default may be any of them, not only an
            // earlier one.
            c->defaultState = c->FindState(name);
            if (c->defaultState < 0)
                throw Failure{"defaultState: no state named '" + name + "'"};
        }
        if (auto it = j.find("transitions"); it != j.end()) {
            if (!it->is_array())
                throw Failure{"transitions: expected an array"};
            for (std::size_t i = 0; i < it->size(); ++i) {
                const Json& tj = (*it)[i];
                const std::string w = "transition " + std::to_string(i);
                if (!tj.is_object())
                    throw Failure{w + ": expected an object"};
                OnlyKeys(tj, w, {"from", "to", "hasExitTime", "exitTime", "conditions"});
                AnimatorTransition t;
                const std::string from = Text(Need(tj, "from", w), w + ".from");
                const std::string to = Text(Need(tj, "to", w), w + ".to");
                // "Any" is a reserved word for `from` and is stored as -1. It is not accepted for
                // `to` unless a state really has that name.
                t.from = from == "Any" ? -1 : c->FindState(from);
                if (from != "Any" && t.from < 0)
                    throw Failure{w + ": no state named '" + from + "'"};
                t.to = c->FindState(to);
                if (t.to < 0)
                    throw Failure{w + ": no state named '" + to + "'"};
                if (auto e = tj.find("hasExitTime"); e != tj.end() && e->is_boolean())
                    t.hasExitTime = e->get<bool>();
                // Read after "hasExitTime", so giving an exit time turns the wait on even where
                // that flag is false.
                if (auto e = tj.find("exitTime"); e != tj.end()) {
                    t.exitTime = Number(*e, w + ".exitTime");
                    t.hasExitTime = true;
                }
                if (auto conds = tj.find("conditions"); conds != tj.end()) {
                    if (!conds->is_array())
                        throw Failure{w + ".conditions: expected an array"};
                    for (const Json& cj : *conds) {
                        OnlyKeys(cj, w + ".conditions", {"parameter", "equals"});
                        AnimatorCondition cond;
                        const std::string pname = Text(Need(cj, "parameter", w), w + ".parameter");
                        // Stored as an index, so testing a condition each frame needs no search by
                        // name.
                        cond.parameter = c->FindParameter(pname);
                        if (cond.parameter < 0)
                            throw Failure{w + ": no parameter named '" + pname + "'"};
                        if (auto eq = cj.find("equals"); eq != cj.end()) {
                            if (!eq->is_boolean())
                                throw Failure{w + ": \"equals\" must be true or false"};
                            cond.value = eq->get<bool>();
                        }
                        t.conditions.push_back(cond);
                    }
                }
                // With neither a condition nor an exit time, TryTransition would take it the first
                // time it looked, and the state would hardly be seen.
                if (t.conditions.empty() && !t.hasExitTime)
                    t.hasExitTime = true; // a transition with no condition waits for the clip's end
                c->transitions.push_back(std::move(t));
            }
        }
        // One list per state plus a last one for transitions from any state, which the animator
        // reads with back(). Three states give four lists, with "Any" at index 3.
        c->transitionsFrom.resize(c->states.size() + 1);
        // Going through in file order keeps each list in that order, which decides which
        // transition wins when several could be taken.
        for (std::size_t i = 0; i < c->transitions.size(); ++i) {
            const int from = c->transitions[i].from;
            c->transitionsFrom[from < 0 ? c->states.size() : static_cast<std::size_t>(from)].push_back(
                static_cast<int>(i));
        }
    } catch (const Failure& f) {
        return R::Fail(source + ": " + f.message);
    } catch (const std::exception& e) {
        // Covers standard exceptions thrown while reading the values, so they too come back as a
        // failed Result.
        return R::Fail(source + ": " + e.what());
    }
    return R::Ok(std::move(c));
}

// Animators that load the same path share one controller, which works because it is const and each
// animator keeps its own state and parameter values.
Result<std::shared_ptr<const AnimatorController>> AnimatorController::Load(const std::string& relativePath) {
    using R = Result<std::shared_ptr<const AnimatorController>>;
    if (auto it = Cache().find(relativePath); it != Cache().end())
        return R::Ok(it->second);
    Result<std::string> text = ReadAssetText(relativePath);
    if (!text.ok())
        return R::Fail(text.error());
    auto parsed = Parse(text.value(), relativePath);
    // Only a good result is cached, so a file that failed is read and parsed again on the next
    // Load.
    if (parsed.ok())
        Cache()[relativePath] = parsed.value();
    return parsed;
}

} // namespace engine
