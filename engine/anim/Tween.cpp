/*
 * Runs tweens that move or scale an object, or feed changing values to a callback. A tween is
 * built by Make, registered by Add, advanced by Step once per UpdateAll and marked by Finish;
 * Compact later takes marked records out of the list and keeps them for reuse. All of it shares
 * one TweenState, whose depth counter holds removal back while UpdateAll is walking the list. The
 * table form parses and checks its arguments, then calls the typed functions, so both forms run
 * the same way.
 */
#include "engine/anim/Tween.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

// Move and Scale write to the target's transform and read their start from it; the other three
// only hand values to a callback.
enum class Kind { Move, Scale, Float, Vector, Colour };

struct Running {
    Kind kind = Kind::Float;
    // A plain pointer that does not keep the object alive; UpdateAll checks the life token before
    // a step uses it.
    GameObject* target = nullptr;
    std::shared_ptr<detail::LifeToken> life;
    TweenOptions options;
    // Values as four floats: x y z (w) for vectors and colours (r g b a), x for floats.
    float from[4] = {0, 0, 0, 0};
    float to[4] = {0, 0, 0, 0};
    bool fromSet = false; // moves and scales read their start when the delay ends
    std::function<void(float)> onFloat;
    std::function<void(Vector3)> onVector;
    std::function<void(Color)> onColour;
    float elapsed = 0.0f; // seconds into the current pass
    float delayLeft = 0.0f;
    float duration = 1.0f;
    bool forward = true;
    // Set by Begin. Until then the delay is still counting down and duration does not hold its
    // final value.
    bool started = false;
    // A finished record stays in the list until Compact, so code that walks the list has to skip
    // it.
    bool done = false;
};

struct TweenState {
    std::vector<std::unique_ptr<Running>> tweens;
    /// Ended records, reused by the next tweens (their strings and vectors keep their room).
    std::vector<std::unique_ptr<Running>> spare;
    // Above zero while UpdateAll is running. Compact then does nothing, so indices and the record
    // being stepped stay valid even if a callback stops tweens.
    int depth = 0;
    bool dirty = false;
};

TweenState& S() {
    static TweenState s;
    return s;
}

// A tween whose object has died counts as not alive even before UpdateAll gets round to finishing
// it.
bool Alive(const Running& t) { return !t.done && t.life && t.life->alive; }

// Only marks the record. It does not call onComplete, so a tween that is stopped or replaced ends
// silently, and Step makes that call itself.
void Finish(Running& t) {
    t.done = true;
    S().dirty = true;
}

void Compact() {
    TweenState& s = S();
    if (s.depth != 0 || !s.dirty)
        return;
    // Unfinished records slide down over the finished ones and keep their order, so tweens go on
    // being stepped in the order they were added.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.tweens.size(); ++i) {
        if (!s.tweens[i]->done) {
            if (kept != i)
                s.tweens[kept] = std::move(s.tweens[i]);
            ++kept;
            continue;
        }
        Running& t = *s.tweens[i];
        // Callbacks are dropped now rather than at reuse, so that whatever they captured is not
        // held by an idle record.
        t.life.reset();
        t.target = nullptr;
        t.onFloat = nullptr;
        t.onVector = nullptr;
        t.onColour = nullptr;
        t.options.onComplete = nullptr;
        s.spare.push_back(std::move(s.tweens[i]));
    }
    // The slots past kept have been moved from and hold null pointers, so the list must be cut
    // before anyone walks it again.
    s.tweens.resize(kept);
    s.dirty = false;
}

// Meant for moves and scales; value tweens set fromSet at creation, so Begin does not ask for
// their start.
Vector3 Current(const Running& t) {
    Transform& tr = t.target->transform();
    if (t.kind == Kind::Scale)
        return tr.localScale();
    return t.options.isLocal ? tr.localPosition() : tr.position();
}

// Uses all four floats. Those a kind does not need are 0 at both ends and add nothing, while for
// colours alpha counts as well.
float Distance(const Running& t) {
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += (t.to[i] - t.from[i]) * (t.to[i] - t.from[i]);
    return std::sqrt(sum);
}

void Begin(Running& t) {
    // Reading the start this late lets a delayed move set off from wherever the object stands when
    // the delay ends.
    if (!t.fromSet) {
        const Vector3 v = Current(t);
        t.from[0] = v.x;
        t.from[1] = v.y;
        t.from[2] = v.z;
        t.fromSet = true;
    }
    t.duration = t.options.time;
    // A speed above 0 takes precedence over time: a distance of 6 at speed 3 lasts 2 seconds. If
    // the object is already there the duration is 0, which Step handles on its own.
    if (t.options.speed > 0.0f)
        t.duration = Distance(t) / t.options.speed;
    t.started = true;
}

void Apply(Running& t, float fraction) {
    const float e = Ease(t.options.easeType, fraction);
    float v[4];
    // At the end the target value is copied as it is, so rounding in the blend cannot leave the
    // tween slightly off.
    for (int i = 0; i < 4; ++i)
        v[i] = fraction >= 1.0f ? t.to[i] : t.from[i] + (t.to[i] - t.from[i]) * e;
    switch (t.kind) {
    case Kind::Move:
        if (t.options.isLocal)
            t.target->transform().SetLocalPosition({v[0], v[1], v[2]});
        else
            t.target->transform().SetPosition({v[0], v[1], v[2]});
        break;
    case Kind::Scale:
        t.target->transform().SetLocalScale({v[0], v[1], v[2]});
        break;
    case Kind::Float:
        // Calling an empty std::function throws, so a tween without a callback just runs its time.
        if (t.onFloat)
            t.onFloat(v[0]);
        break;
    case Kind::Vector:
        if (t.onVector)
            t.onVector({v[0], v[1], v[2]});
        break;
    case Kind::Colour:
        if (t.onColour)
            t.onColour({v[0], v[1], v[2], v[3]});
        break;
    }
}

/// Stops a running move or scale on the same object: the newer one wins.
void ReplaceConflicting(GameObject& target, Kind kind) {
    // Value tweens may run side by side on one object, but two moves or two scales would overwrite
    // each other every frame. The old one ends as soon as the new one is added, even if the new
    // one still has a delay to wait out.
    if (kind != Kind::Move && kind != Kind::Scale)
        return;
    for (auto& t : S().tweens)
        if (!t->done && t->target == &target && t->kind == kind)
            Finish(*t);
}

void Add(std::unique_ptr<Running> t) {
    // Has to come before the new record joins the list, or the tween would finish itself.
    ReplaceConflicting(*t->target, t->kind);
    t->delayLeft = std::max(0.0f, t->options.delay);
    t->life = t->target->lifeToken();
    // Without a delay the start is read right away, so changes made to the object before the next
    // update do not shift it.
    if (t->delayLeft <= 0.0f)
        Begin(*t);
    S().tweens.push_back(std::move(t));
}

void Step(Running& t) {
    float dt = t.options.ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (!t.started) {
        t.delayLeft -= dt;
        if (t.delayLeft > 0.0f)
            return;
        // With 0.01 s of delay left and a frame of 0.03 s, the remaining 0.02 s goes into the
        // motion, so the delay does not round up to whole frames.
        dt = -t.delayLeft; // what is left of this frame after the delay
        Begin(t);
    }
    // A duration of 0 would keep the loop below from ending and make the last division one by
    // zero. A looping tween of this kind stays in the list and applies its end value every frame.
    if (t.duration <= 0.0f) {
        Apply(t, 1.0f);
        if (t.options.loopType == LoopType::none) {
            Finish(t);
            if (t.options.onComplete)
                t.options.onComplete();
        }
        return;
    }
    t.elapsed += dt;
    // One long frame can cover several passes: with a duration of 0.5 and 1.2 s elapsed, two
    // passes are taken off and 0.2 s remains. A pingPong tween has then turned round twice and
    // runs in its first direction again.
    while (t.elapsed >= t.duration) {
        if (t.options.loopType == LoopType::none) {
            Apply(t, 1.0f);
            // Marked before onComplete runs, so the callback can start a new tween on the same
            // object and the counts no longer include this one.
            Finish(t);
            if (t.options.onComplete)
                t.options.onComplete();
            return;
        }
        t.elapsed -= t.duration;
        if (t.options.loopType == LoopType::pingPong) {
            // Swapping the ends lets the way back run as an ordinary forward pass, with the ease
            // applied from its start again.
            std::swap(t.from, t.to);
            t.forward = !t.forward;
        }
    }
    Apply(t, t.elapsed / t.duration);
}

// Takes a spare record when there is one and otherwise allocates. The result is not running yet:
// the caller fills in the ends and callback, then passes it to Add.
std::unique_ptr<Running> Make(GameObject& target, Kind kind, const TweenOptions& options) {
    TweenState& s = S();
    std::unique_ptr<Running> t;
    if (s.spare.empty()) {
        t = std::make_unique<Running>();
    } else {
        t = std::move(s.spare.back());
        s.spare.pop_back();
        // Back to a new record's values; the name keeps its room.
        std::string name = std::move(t->options.name);
        *t = Running{};
        t->options.name = std::move(name);
    }
    t->kind = kind;
    t->target = &target;
    // Options are copied one by one, and assign writes into the room the name already has. A new
    // field in TweenOptions must be added here, or tweens will ignore it.
    t->options.name.assign(options.name);
    t->options.time = options.time;
    t->options.speed = options.speed;
    t->options.delay = options.delay;
    t->options.easeType = options.easeType;
    t->options.loopType = options.loopType;
    t->options.ignoreTimeScale = options.ignoreTimeScale;
    t->options.isLocal = options.isLocal;
    t->options.onComplete = options.onComplete;
    return t;
}

void Set3(float (&out)[4], Vector3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    // The fourth float is cleared so that it adds nothing to Distance.
    out[3] = 0.0f;
}

void Set4(float (&out)[4], Color c) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

// ---- The table form ----------------------------------------------------------------------

struct Parsed {
    TweenOptions options;
    // Kept as they came, because which of them are needed and what type they must have depends on
    // the tween; the table functions check that.
    std::optional<TweenArg> from, to, position, scale, onUpdate;
    // Stored as text until all options are read, so the two completion options can come in either
    // order.
    std::string completeOperation, completeTarget;
};

// Whole numbers are accepted as well, so a table may say 1 instead of 1.0f. Other types give
// nullopt.
std::optional<float> AsFloat(const TweenArg& v) {
    if (auto* f = std::get_if<float>(&v))
        return *f;
    if (auto* i = std::get_if<int>(&v))
        return static_cast<float>(*i);
    return std::nullopt;
}

// Stops at the first bad option, logs it and returns false. By then out may be partly filled, so
// callers drop it.
bool ParseArgs(GameObject& target, const TweenArgs& args, Parsed& out) {
    auto bad = [&](const std::string& key, const char* why) {
        Log::Error("Tween on '" + target.name() + "': option \"" + key + "\" " + why);
        return false;
    };
    for (const auto& [key, value] : args) {
        if (key == "name") {
            auto* s = std::get_if<std::string>(&value);
            if (s == nullptr)
                return bad(key, "must be a text");
            out.options.name = *s;
        } else if (key == "time" || key == "speed" || key == "delay") {
            auto f = AsFloat(value);
            // A speed of 0 passes and means that time decides, since Begin only uses speeds above
            // 0.
            if (!f || *f < 0.0f)
                return bad(key, "must be a number of 0 or more");
            (key == "time" ? out.options.time : key == "speed" ? out.options.speed : out.options.delay) = *f;
        } else if (key == "easetype") {
            auto* s = std::get_if<std::string>(&value);
            auto ease = s != nullptr ? EaseTypeFromName(*s) : std::nullopt;
            if (!ease)
                return bad(key, "must name an ease such as \"easeInOutCubic\"");
            out.options.easeType = *ease;
        } else if (key == "looptype") {
            auto* s = std::get_if<std::string>(&value);
            if (s == nullptr || (*s != "none" && *s != "loop" && *s != "pingPong"))
                return bad(key, "must be \"none\", \"loop\" or \"pingPong\"");
            out.options.loopType = *s == "none"   ? LoopType::none
                                   : *s == "loop" ? LoopType::loop
                                                  : LoopType::pingPong;
        } else if (key == "islocal" || key == "ignoretimescale") {
            auto* b = std::get_if<bool>(&value);
            if (b == nullptr)
                return bad(key, "must be true or false");
            (key == "islocal" ? out.options.isLocal : out.options.ignoreTimeScale) = *b;
        } else if (key == "from") {
            out.from = value;
        } else if (key == "to") {
            out.to = value;
        } else if (key == "position") {
            out.position = value;
        } else if (key == "scale") {
            out.scale = value;
        } else if (key == "onupdate") {
            out.onUpdate = value;
        } else if (key == "oncomplete") {
            if (auto* fn = std::get_if<std::function<void()>>(&value))
                out.options.onComplete = *fn;
            else if (auto* s = std::get_if<std::string>(&value))
                out.completeOperation = *s;
            else
                return bad(key, "must be a function or an operation name");
        } else if (key == "oncompletetarget") {
            auto* s = std::get_if<std::string>(&value);
            if (s == nullptr)
                return bad(key, "must be the name of an object");
            out.completeTarget = *s;
        } else {
            return bad(key, "is not a tween option");
        }
    }
    // A completion target without an operation name has no effect.
    if (!out.completeOperation.empty()) {
        // Call the operation by name on the tweened object (or the named one) when it ends.
        Ref<GameObject> self(&target);
        out.options.onComplete = [self, op = out.completeOperation, other = out.completeTarget] {
            // The name is looked up when the tween ends, not when it starts, so the receiver may
            // be created in the meantime.
            GameObject* receiver = other.empty() ? self.get() : GameObject::Find(other);
            if (receiver == nullptr || !receiver->SendMessage(op))
                Log::Warning("Tween: no object took the completion call \"" + op + "\"");
        };
    }
    return true;
}

std::optional<Vector3> AsVector(const TweenArg& v) {
    if (auto* p = std::get_if<Vector3>(&v))
        return *p;
    return std::nullopt;
}

} // namespace

// No start is given here: fromSet stays false and Begin reads it from the transform.
void Tween::MoveTo(GameObject& target, Vector3 to, const TweenOptions& options) {
    auto t = Make(target, Kind::Move, options);
    Set3(t->to, to);
    Add(std::move(t));
}

void Tween::ScaleTo(GameObject& target, Vector3 to, const TweenOptions& options) {
    auto t = Make(target, Kind::Scale, options);
    Set3(t->to, to);
    Add(std::move(t));
}

void Tween::ValueTo(GameObject& target, float from, float to, const TweenOptions& options,
                    std::function<void(float)> onUpdate) {
    auto t = Make(target, Kind::Float, options);
    t->from[0] = from;
    t->to[0] = to;
    // Tells Begin that the start is given, so it leaves the transform alone.
    t->fromSet = true;
    t->onFloat = std::move(onUpdate);
    Add(std::move(t));
}

void Tween::ValueTo(GameObject& target, Vector3 from, Vector3 to, const TweenOptions& options,
                    std::function<void(Vector3)> onUpdate) {
    auto t = Make(target, Kind::Vector, options);
    Set3(t->from, from);
    Set3(t->to, to);
    t->fromSet = true;
    t->onVector = std::move(onUpdate);
    Add(std::move(t));
}

void Tween::ValueTo(GameObject& target, Color from, Color to, const TweenOptions& options,
                    std::function<void(Color)> onUpdate) {
    auto t = Make(target, Kind::Colour, options);
    Set4(t->from, from);
    Set4(t->to, to);
    t->fromSet = true;
    t->onColour = std::move(onUpdate);
    Add(std::move(t));
}

// Returns false, with an error logged and no tween started, when an option is bad or the position
// is missing. Options that belong to other tweens, such as "from", are accepted and ignored.
bool Tween::MoveTo(GameObject& target, const TweenArgs& args) {
    Parsed p;
    if (!ParseArgs(target, args, p))
        return false;
    // A missing position and one of the wrong type both end up as nullopt and share one message.
    const auto to = p.position ? AsVector(*p.position) : std::nullopt;
    if (!to) {
        Log::Error("Tween on '" + target.name() + "': a move needs \"position\" as a point");
        return false;
    }
    MoveTo(target, *to, std::move(p.options));
    return true;
}

bool Tween::ScaleTo(GameObject& target, const TweenArgs& args) {
    Parsed p;
    if (!ParseArgs(target, args, p))
        return false;
    const auto to = p.scale ? AsVector(*p.scale) : std::nullopt;
    if (!to) {
        Log::Error("Tween on '" + target.name() + "': a scale needs \"scale\" as a vector");
        return false;
    }
    ScaleTo(target, *to, std::move(p.options));
    return true;
}

// The type of "from" and "to" selects the overload, tried as numbers, then vectors, then colours.
// The callback must be stored as the function type that goes with those values.
bool Tween::ValueTo(GameObject& target, const TweenArgs& args) {
    Parsed p;
    if (!ParseArgs(target, args, p))
        return false;
    auto fail = [&](const char* why) {
        Log::Error("Tween on '" + target.name() + "': " + why);
        return false;
    };
    if (!p.from || !p.to || !p.onUpdate)
        return fail("a value tween needs \"from\", \"to\" and \"onupdate\"");
    // Each end is converted on its own, so a whole number can be paired with a fractional one,
    // such as 0 and 2.5.
    if (auto f = AsFloat(*p.from), t = AsFloat(*p.to); f && t) {
        auto* fn = std::get_if<std::function<void(float)>>(&*p.onUpdate);
        if (fn == nullptr)
            return fail("\"onupdate\" must take a number for number values");
        ValueTo(target, *f, *t, std::move(p.options), *fn);
        return true;
    }
    if (auto f = AsVector(*p.from), t = AsVector(*p.to); f && t) {
        auto* fn = std::get_if<std::function<void(Vector3)>>(&*p.onUpdate);
        if (fn == nullptr)
            return fail("\"onupdate\" must take a vector for vector values");
        ValueTo(target, *f, *t, std::move(p.options), *fn);
        return true;
    }
    auto* fc = std::get_if<Color>(&*p.from);
    auto* tc = std::get_if<Color>(&*p.to);
    if (fc != nullptr && tc != nullptr) {
        auto* fn = std::get_if<std::function<void(Color)>>(&*p.onUpdate);
        if (fn == nullptr)
            return fail("\"onupdate\" must take a colour for colour values");
        ValueTo(target, *fc, *tc, std::move(p.options), *fn);
        return true;
    }
    return fail("\"from\" and \"to\" must both be numbers, vectors or colours");
}

// The object stays where the tween last put it and onComplete is not called.
void Tween::Stop(GameObject& target) {
    for (auto& t : S().tweens)
        if (t->target == &target && !t->done)
            Finish(*t);
    // Inside a tween callback this does nothing, and UpdateAll clears the finished records at its
    // end.
    Compact();
}

void Tween::StopByName(GameObject& target, std::string_view name) {
    for (auto& t : S().tweens)
        if (t->target == &target && !t->done && t->options.name == name)
            Finish(*t);
    Compact();
}

// Reaches tweens of this name on all objects, not just one.
void Tween::StopByName(std::string_view name) {
    for (auto& t : S().tweens)
        if (!t->done && t->options.name == name)
            Finish(*t);
    Compact();
}

int Tween::Count(const GameObject& target) {
    int n = 0;
    for (auto& t : S().tweens)
        if (t->target == &target && Alive(*t))
            ++n;
    return n;
}

int Tween::Count() {
    int n = 0;
    for (auto& t : S().tweens)
        if (Alive(*t))
            ++n;
    return n;
}

void Tween::UpdateAll() {
    TweenState& s = S();
    ++s.depth;
    // Index loop: callbacks may start tweens (appended, first stepped next frame) or stop them.
    const std::size_t count = s.tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        // The reference outlives growth of the list, since the records are allocated separately
        // and only their pointers move.
        Running& t = *s.tweens[i];
        if (t.done)
            continue;
        // Checked before Step, because a step reaches through the target pointer.
        if (!t.life->alive) {
            Finish(t); // its object is gone: end without callbacks
            continue;
        }
        Step(t);
    }
    --s.depth;
    // Runs after depth has dropped, as Compact refuses to work before that.
    Compact();
}

void Tween::Reserve(int count) {
    constexpr std::size_t kNameRoom = 64;
    TweenState& s = S();
    // Records, running or spare, never go away: a scene built again finds them there.
    const std::size_t total =
        std::max(s.tweens.size() + s.spare.size(), static_cast<std::size_t>(std::max(count, 0)));
    // Any record can be running or spare, so both lists get room for the total and Compact can
    // hand records over without growing either.
    s.tweens.reserve(total);
    s.spare.reserve(total);
    // With 3 running, 2 spare and a count of 10, five records are made. Asking for fewer than
    // exist adds none and frees none.
    while (s.tweens.size() + s.spare.size() < total) {
        auto t = std::make_unique<Running>();
        t->options.name.reserve(kNameRoom);
        s.spare.push_back(std::move(t));
    }
}

// Destroys running and spare records alike without calling onComplete, so later tweens allocate
// again unless Reserve is called. UpdateAll goes on indexing the list after a callback returns, so
// this belongs outside tween callbacks.
void Tween::Clear() {
    S().tweens.clear();
    S().spare.clear();
    S().dirty = false;
}

} // namespace engine
