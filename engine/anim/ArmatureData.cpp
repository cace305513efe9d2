/*
 * Reads an armature from JSON into a checked, read-only object in which names of bones and slots
 * have become indices. Load looks in a cache by path, reads the file on a miss and passes the text
 * to Parse. Parse goes through the sections in a fixed order, because later ones refer to names in
 * earlier ones. The small helpers read single values and throw a Failure that says where the fault
 * lies; Parse catches it and returns it as an error with the source in front. Armature relies on
 * the order and range checks made here and does not repeat them.
 */
#include "engine/anim/ArmatureData.h"

#include "engine/io/AssetFile.h"
#include "engine/io/Json.h"
#include "engine/io/Paths.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine {
namespace {

// Carries a message from a helper straight out to Parse. It does not derive from std::exception,
// so Parse needs a catch of its own for it.
struct Failure {
    std::string message;
};

float Num(const Json& obj, const char* key, float fallback, const std::string& where) {
    // An absent key takes the fallback, but a null is refused as not being a number.
    auto it = obj.find(key);
    if (it == obj.end())
        return fallback;
    if (!it->is_number())
        throw Failure{where + ": \"" + key + "\" must be a number"};
    const float f = it->get<float>();
    // A value past a float's range, such as 1e39, has no finite float and is refused here, before
    // it could spread into the transforms.
    if (!std::isfinite(f))
        throw Failure{where + ": \"" + key + "\" " + it->dump() + " is not a finite number"};
    return f;
}

// Refuses a key outside the list, so a misspelled optional key stops the load instead of quietly
// leaving its default in force.
void OnlyKeys(const Json& object, const std::string& where, std::initializer_list<std::string_view> allowed) {
    if (std::string e = UnknownKeyError(object, allowed); !e.empty())
        throw Failure{where + ": " + e};
}

std::string Str(const Json& obj, const char* key, const std::string& where, bool required = true) {
    auto it = obj.find(key);
    // Null counts as absent. An optional text then comes back empty, which Parse takes as no
    // parent for a bone or no display for a slot.
    if (it == obj.end() || it->is_null()) {
        if (required)
            throw Failure{where + ": \"" + key + "\" is missing"};
        return {};
    }
    if (!it->is_string())
        throw Failure{where + ": \"" + key + "\" must be a text"};
    return it->get<std::string>();
}

const Json& Arr(const Json& obj, const char* key, const std::string& where) {
    static const Json kEmpty = Json::array();
    auto it = obj.find(key);
    if (it == obj.end())
        return kEmpty;
    if (!it->is_array())
        throw Failure{where + ": \"" + key + "\" must be an array"};
    return *it;
}

// Reads one kind of track into keys sorted by time. The shared time and ease are handled here,
// while the caller's read function fills in the values or throws. An absent list gives no keys,
// and Pose then leaves that part at its rest value.
std::vector<ArmatureData::Key>
Keys(const Json& track, const char* kind, float duration, const std::string& where,
     const std::function<void(const Json&, ArmatureData::Key&, const std::string&)>& read) {
    std::vector<ArmatureData::Key> keys;
    // Below the lowest allowed time, so a first key at 0 passes the order test.
    float last = -1.0f;
    const Json& list = Arr(track, kind, where);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string kw = where + " " + kind + "[" + std::to_string(i) + "]";
        const Json& kj = list[i];
        if (!kj.is_object())
            throw Failure{kw + ": expected an object"};
        // Every key kind reads its own value fields; time and ease are shared.
        OnlyKeys(kj, kw, {"time", "ease", "x", "y", "value"});
        ArmatureData::Key k;
        k.time = Num(kj, "time", 0.0f, kw);
        // Sample and StepKey depend on this order. Equal times are allowed: with a duration of 1,
        // the times 0, 0.5, 0.5, 1 pass, while 0.5 followed by 0.4 fails. The slack of 0.00001
        // admits a key that lies a rounding error past the end.
        if (k.time < last || k.time < 0.0f || k.time > duration + 1e-5f)
            throw Failure{kw + ": keys must be in time order within 0.." + std::to_string(duration)};
        last = k.time;
        if (auto e = kj.find("ease"); e != kj.end()) {
            // A value that is not a text fails in the same way as an unknown name. Without an ease
            // entry the key keeps its default.
            auto ease = e->is_string() ? EaseTypeFromName(e->get<std::string>()) : std::nullopt;
            if (!ease)
                throw Failure{kw + ": unknown ease " + e->dump()};
            k.ease = *ease;
        }
        read(kj, k, kw);
        keys.push_back(std::move(k));
    }
    return keys;
}

Color ParseColor(const Json& v, const std::string& where) {
    // A value that is not a text and a text that is no valid colour both end in the same failure.
    auto c = v.is_string() ? Color::FromHex(v.get<std::string>()) : std::nullopt;
    if (!c)
        throw Failure{where + ": a colour must be \"#RRGGBB\" or \"#RRGGBBAA\""};
    return *c;
}

// Finished armatures by the path given to Load. Entries are not removed, so each armature stays
// alive until the program ends.
std::map<std::string, std::shared_ptr<const ArmatureData>>& Cache() {
    static std::map<std::string, std::shared_ptr<const ArmatureData>> cache;
    return cache;
}

} // namespace

// A linear search that gives -1 when nothing matches. While Parse is running it sees just the
// bones added so far, which the parent check relies on.
int ArmatureData::FindBone(std::string_view n) const {
    for (std::size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == n)
            return static_cast<int>(i);
    return -1;
}

int ArmatureData::FindSlot(std::string_view n) const {
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == n)
            return static_cast<int>(i);
    return -1;
}

int ArmatureData::FindAnimation(std::string_view n) const {
    for (std::size_t i = 0; i < animations.size(); ++i)
        if (animations[i].name == n)
            return static_cast<int>(i);
    return -1;
}

const ArmatureData::Display* ArmatureData::FindDisplay(std::string_view skin,
                                                       std::string_view display) const {
    // The requested skin goes first and the default one second, so a skin needs to hold only the
    // pieces it changes. The result points into this object and must not be used after it is gone.
    for (std::string_view s : {skin, std::string_view("default")}) {
        auto it = skins.find(s);
        if (it == skins.end())
            continue;
        auto d = it->second.find(display);
        if (d != it->second.end())
            return &d->second;
    }
    return nullptr;
}

// Builds the armature section by section: bones and skins come before the slots that name them,
// and animations come last because they name bones, slots and displays. A failure in any section
// ends in a catch block, so the caller gets a complete armature or an error, not a half-filled
// object. Without an imageExists function the image names are taken unchecked.
Result<std::shared_ptr<const ArmatureData>>
ArmatureData::Parse(std::string_view text, std::string source,
                    const std::function<bool(const std::string&)>& imageExists) {
    using R = Result<std::shared_ptr<const ArmatureData>>;
    Result<Json> parsed = ParseJson(text);
    if (!parsed.ok())
        return R::Fail(source + ": " + parsed.error());
    const Json& j = parsed.value();
    auto a = std::make_shared<ArmatureData>();
    a->source = source;
    try {
        if (!j.is_object())
            throw Failure{"the top level must be an object"};
        OnlyKeys(j, "armature", {"name", "pixelsPerUnit", "bones", "slots", "skins", "points", "animations"});
        a->name = Str(j, "name", "armature", false);
        a->pixelsPerUnit = Num(j, "pixelsPerUnit", 100.0f, "armature");
        if (!(a->pixelsPerUnit > 0.0f))
            throw Failure{"pixelsPerUnit must be more than 0"};

        const Json& bones = Arr(j, "bones", "armature");
        if (bones.empty())
            throw Failure{"\"bones\" has no bones"};
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const Json& bj = bones[i];
            Bone b;
            b.name = Str(bj, "name", "bone " + std::to_string(i));
            const std::string w = "bone '" + b.name + "'";
            OnlyKeys(bj, w, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"});
            // Tested before the bone is added, since it would otherwise find itself.
            if (a->FindBone(b.name) >= 0)
                throw Failure{w + " is listed twice"};
            const std::string parent = Str(bj, "parent", w, false);
            if (!parent.empty()) {
                // Only bones already added can be found, so a parent's index is lower than its
                // child's, and neither a loop nor a bone that is its own parent can arise. With
                // hip listed first, leg gets parent 0; with leg first, the load fails.
                // Armature::Build creates objects in list order and needs this.
                b.parent = a->FindBone(parent);
                if (b.parent < 0)
                    throw Failure{w + ": parent '" + parent + "' is not a bone listed before it"};
            } else if (i != 0) {
                // The first bone cannot name a parent either, as none is listed yet, so index 0 is
                // the one root. Armature::Clear takes the figure down through it.
                throw Failure{w + ": only the first bone may be the root"};
            }
            b.x = Num(bj, "x", 0, w);
            b.y = Num(bj, "y", 0, w);
            b.rotation = Num(bj, "rotation", 0, w);
            b.scaleX = Num(bj, "scaleX", 1, w);
            b.scaleY = Num(bj, "scaleY", 1, w);
            a->bones.push_back(std::move(b));
        }

        auto skins = j.find("skins");
        // The default skin is required because FindDisplay falls back to it, and the checks on
        // slots and display keys below look names up in it.
        if (skins == j.end() || !skins->is_object() || !skins->contains("default"))
            throw Failure{"\"skins\" must be an object with a \"default\" skin"};
        for (auto s = skins->begin(); s != skins->end(); ++s) {
            if (!s.value().is_object())
                throw Failure{"skin '" + s.key() + "' must be an object"};
            auto& pieces = a->skins[s.key()];
            for (auto d = s.value().begin(); d != s.value().end(); ++d) {
                const std::string w = "skin '" + s.key() + "', display '" + d.key() + "'";
                OnlyKeys(d.value(), w,
                         {"image", "x", "y", "rotation", "scaleX", "scaleY", "pivotX", "pivotY"});
                Display disp;
                disp.image = Str(d.value(), "image", w);
                if (imageExists && !imageExists(disp.image))
                    throw Failure{w + ": image '" + disp.image + "' does not exist under assets/art/"};
                disp.x = Num(d.value(), "x", 0, w);
                disp.y = Num(d.value(), "y", 0, w);
                disp.rotation = Num(d.value(), "rotation", 0, w);
                disp.scaleX = Num(d.value(), "scaleX", 1, w);
                disp.scaleY = Num(d.value(), "scaleY", 1, w);
                disp.pivotX = Num(d.value(), "pivotX", 0.5f, w);
                disp.pivotY = Num(d.value(), "pivotY", 0.5f, w);
                pieces[d.key()] = disp;
            }
        }

        const Json& slots = Arr(j, "slots", "armature");
        // The place in this list is also the drawing order, because Armature adds the index to its
        // sorting order and derives the depth from it.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const Json& sj = slots[i];
            Slot s;
            s.name = Str(sj, "name", "slot " + std::to_string(i));
            const std::string w = "slot '" + s.name + "'";
            OnlyKeys(sj, w, {"name", "bone", "display", "color"});
            if (a->FindSlot(s.name) >= 0)
                throw Failure{w + " is listed twice"};
            const std::string bone = Str(sj, "bone", w);
            s.bone = a->FindBone(bone);
            if (s.bone < 0)
                throw Failure{w + ": no bone named '" + bone + "'"};
            s.display = Str(sj, "display", w, false);
            // A display must exist in the default skin, so the slot still has a piece when another
            // skin lacks it. An empty name is allowed and starts the slot hidden.
            if (!s.display.empty() && a->FindDisplay("default", s.display) == nullptr)
                throw Failure{w + ": the default skin has no display '" + s.display + "'"};
            if (auto c = sj.find("color"); c != sj.end())
                s.color = ParseColor(*c, w);
            a->slots.push_back(std::move(s));
        }

        const Json& points = Arr(j, "points", "armature");
        for (std::size_t i = 0; i < points.size(); ++i) {
            Point p;
            p.name = Str(points[i], "name", "point " + std::to_string(i));
            const std::string w = "point '" + p.name + "'";
            OnlyKeys(points[i], w, {"name", "bone", "x", "y"});
            const std::string bone = Str(points[i], "bone", w);
            // The index is stored instead of the name, so Build can go straight to the bone's
            // object.
            p.bone = a->FindBone(bone);
            if (p.bone < 0)
                throw Failure{w + ": no bone named '" + bone + "'"};
            p.x = Num(points[i], "x", 0, w);
            p.y = Num(points[i], "y", 0, w);
            a->points.push_back(std::move(p));
        }

        const Json& anims = Arr(j, "animations", "armature");
        for (std::size_t i = 0; i < anims.size(); ++i) {
            const Json& aj = anims[i];
            Animation anim;
            anim.name = Str(aj, "name", "animation " + std::to_string(i));
            const std::string w = "animation '" + anim.name + "'";
            OnlyKeys(aj, w, {"name", "duration", "playTimes", "bones", "slots"});
            if (a->FindAnimation(anim.name) >= 0)
                throw Failure{w + " is listed twice"};
            anim.duration = Num(aj, "duration", 0, w);
            // Armature::Advance wraps its clock with fmod by this duration, which has no usable
            // result for 0.
            if (!(anim.duration > 0.0f))
                throw Failure{w + ": \"duration\" must be more than 0"};
            const float playTimes = Num(aj, "playTimes", 1, w);
            // The cast drops the fraction: 2.5 becomes 2, no longer equals the value read and is
            // refused, while 3 stays 3.
            if (playTimes < 0 || playTimes != static_cast<float>(static_cast<int>(playTimes)))
                throw Failure{w + ": \"playTimes\" must be a whole number, 0 for looping"};
            anim.playTimes = static_cast<int>(playTimes);
            // Optional: an animation without this entry leaves the bones at rest.
            if (auto bt = aj.find("bones"); bt != aj.end()) {
                if (!bt->is_object())
                    throw Failure{w + ": \"bones\" must be an object"};
                for (auto b = bt->begin(); b != bt->end(); ++b) {
                    const std::string bw = w + ", bone '" + b.key() + "'";
                    OnlyKeys(b.value(), bw, {"translate", "rotate", "scale"});
                    BoneTrack track;
                    track.bone = a->FindBone(b.key());
                    if (track.bone < 0)
                        throw Failure{bw + ": no such bone"};
                    // A missing coordinate takes the value that changes nothing: 0 for translate,
                    // which is added to the rest pose, and 1 for scale, which multiplies it. A
                    // scale key with only x at 2 thus stretches x and leaves y alone.
                    auto xy = [](const Json& kj, ArmatureData::Key& k, const std::string& kw, float dflt) {
                        k.v[0] = Num(kj, "x", dflt, kw);
                        k.v[1] = Num(kj, "y", dflt, kw);
                    };
                    track.translate =
                        Keys(b.value(), "translate", anim.duration, bw,
                             [&](const Json& kj, Key& k, const std::string& kw) { xy(kj, k, kw, 0); });
                    track.rotate = Keys(b.value(), "rotate", anim.duration, bw,
                                        [](const Json& kj, Key& k, const std::string& kw) {
                                            k.v[0] = Num(kj, "value", 0, kw);
                                        });
                    track.scale =
                        Keys(b.value(), "scale", anim.duration, bw,
                             [&](const Json& kj, Key& k, const std::string& kw) { xy(kj, k, kw, 1); });
                    anim.bones.push_back(std::move(track));
                }
            }
            if (auto st = aj.find("slots"); st != aj.end()) {
                if (!st->is_object())
                    throw Failure{w + ": \"slots\" must be an object"};
                for (auto s = st->begin(); s != st->end(); ++s) {
                    const std::string sw = w + ", slot '" + s.key() + "'";
                    OnlyKeys(s.value(), sw, {"display", "color"});
                    SlotTrack track;
                    track.slot = a->FindSlot(s.key());
                    if (track.slot < 0)
                        throw Failure{sw + ": no such slot"};
                    track.display = Keys(
                        s.value(), "display", anim.duration, sw,
                        [&](const Json& kj, Key& k, const std::string& kw) {
                            auto v = kj.find("value");
                            // No value or a null hides the slot from this key on. A colour key has
                            // no such meaning for a missing value and refuses it.
                            if (v == kj.end() || v->is_null()) {
                                k.hide = true;
                                return;
                            }
                            if (!v->is_string())
                                throw Failure{kw + ": \"value\" must name a display or be null"};
                            k.display = v->get<std::string>();
                            // Caught at load time, because during playback ShowDisplay would
                            // merely hide the slot for a name it cannot find.
                            if (a->FindDisplay("default", k.display) == nullptr)
                                throw Failure{kw + ": the default skin has no display '" + k.display + "'"};
                        });
                    track.color = Keys(s.value(), "color", anim.duration, sw,
                                       [](const Json& kj, Key& k, const std::string& kw) {
                                           auto v = kj.find("value");
                                           if (v == kj.end())
                                               throw Failure{kw + ": \"value\" is missing"};
                                           const Color c = ParseColor(*v, kw);
                                           // Pose reads the four channels back in this order, and
                                           // Sample mixes each of them separately.
                                           k.v[0] = c.r;
                                           k.v[1] = c.g;
                                           k.v[2] = c.b;
                                           k.v[3] = c.a;
                                       });
                    anim.slots.push_back(std::move(track));
                }
            }
            a->animations.push_back(std::move(anim));
        }
    } catch (const Failure& f) {
        return R::Fail(source + ": " + f.message);
    } catch (const std::exception& e) {
        // Exceptions thrown by the library calls above become an ordinary error too, so the caller
        // has one way to handle a bad document.
        return R::Fail(source + ": " + e.what());
    }
    // From here on the armature is shared as const, which lets Armature keep pointers to its
    // displays and tracks for as long as it holds the data.
    return R::Ok(std::move(a));
}

Result<std::shared_ptr<const ArmatureData>> ArmatureData::Load(const std::string& relativePath) {
    using R = Result<std::shared_ptr<const ArmatureData>>;
    // A further load with the same path text gives the same object without reading the file again.
    if (auto it = Cache().find(relativePath); it != Cache().end())
        return R::Ok(it->second);
    Result<std::string> text = ReadAssetText(relativePath);
    if (!text.ok())
        return R::Fail(text.error());
    auto exists = [](const std::string& image) {
        std::error_code ec;
        // With the error code argument, a file system failure counts as a missing image instead of
        // throwing.
        return std::filesystem::exists(Paths::Asset("art/" + image), ec);
    };
    auto parsed = Parse(text.value(), relativePath, exists);
    // Only a good result is kept, so after a failure the next call reads the file again.
    if (parsed.ok())
        Cache()[relativePath] = parsed.value();
    return parsed;
}

} // namespace engine
