/*
 * Runs animation state machines on game objects. LoadController or SetController installs a
 * shared, read-only controller, and AnimatorModule then calls Advance on the enabled animators
 * each frame. Advance takes transitions, moves the state's time on, fires the clip events passed
 * on the way and writes the pose through Sample. Parameter setters only store values, which
 * TryTransition reads later, and each change of state goes through Enter. Clip events run game
 * code that may swap the controller, change the state or destroy the animator, so FireEvents holds
 * the controller and checks all three before going on.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The enabled animators as raw pointers, in the order they were enabled. OnDisable has to take an
// animator out before it is destroyed, or Animate would call a dead object.
std::vector<Animator*>& Live() {
    static std::vector<Animator*> live;
    return live;
}

// Walks down one child name per step: "body/arm" finds "body" under the root, then "arm" under
// that. An empty path gives the root itself, and a missing child ends the walk with null.
Transform* FindPath(Transform& root, std::string_view path) {
    Transform* t = &root;
    while (!path.empty() && t != nullptr) {
        const std::size_t slash = path.find('/');
        t = t->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return t;
}

/// The value of a curve at a time: the keys' values eased between neighbours, held outside.
void Evaluate(const ClipCurve& curve, float time, float (&out)[4]) {
    const auto& keys = curve.keys;
    // Needs at least one key, which the parser guarantees by refusing an empty key list.
    if (time <= keys.front().time || keys.size() == 1) {
        std::copy(std::begin(keys.front().value), std::end(keys.front().value), out);
        return;
    }
    if (time >= keys.back().time) {
        std::copy(std::begin(keys.back().value), std::end(keys.back().value), out);
        return;
    }
    // The early returns leave only times strictly between the first and last key, so the search
    // stops at a valid i with keys[i - 1] before the time. Two keys at one time make a jump: with
    // values 5 and 9 both at 1 s, the curve reads 5 at 1 s and goes on from 9 just after.
    std::size_t i = 1;
    while (i < keys.size() && keys[i].time < time)
        ++i;
    const ClipKey& a = keys[i - 1];
    const ClipKey& b = keys[i];
    if (curve.property == ClipProperty::Active) {
        std::copy(std::begin(a.value), std::end(a.value), out); // flags step
        return;
    }
    const float span = b.time - a.time;
    // The ease comes from the key that starts the span. With a linear ease, keys of 10 at 0 s and
    // 20 at 2 s give e = 0.25 at 0.5 s, so the value is 12.5.
    const float e = span > 0.0f ? Ease(a.ease, (time - a.time) / span) : 1.0f;
    for (int k = 0; k < 4; ++k)
        out[k] = a.value[k] + (b.value[k] - a.value[k]) * e;
}

} // namespace

bool Animator::LoadController(const std::string& relativePath) {
    auto loaded = AnimatorController::Load(relativePath);
    if (!loaded.ok()) {
        Application::Fail("Animator on '" + gameObject().name() + "': " + loaded.error());
        // A failed load also drops the controller set before, so the animator does not go on
        // playing the old one.
        SetController(nullptr);
        return false;
    }
    SetController(loaded.value());
    return true;
}

// Null is allowed and leaves the animator idle. Enter comes last because it samples the default
// state's clip and may fire events, which need the values and bindings in place.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    _controller = std::move(controller);
    _values.clear();
    _bindings.clear();
    _state = -1;
    if (!_controller)
        return;
    // One value per parameter, at the same index as in the controller. Triggers start unset
    // whatever their default says.
    for (const AnimatorParameter& p : _controller->parameters)
        _values.push_back(p.type == AnimatorParameter::Type::Bool && p.defaultValue ? 1 : 0);
    _bindings.resize(_controller->clips.size());
    // Bindings are found when a clip first plays (its paths may be built after the controller is
    // set); their room is taken now, with the object, so that playing a clip allocates nothing.
    for (std::size_t i = 0; i < _bindings.size(); ++i)
        _bindings[i].bindings.reserve(_controller->clips[i].curves.size());
    Enter(_controller->defaultState);
}

// Finds the index of a parameter of the given type, or -1. A wrong name or type logs a warning;
// having no controller is silent, so callers may set parameters before one is loaded, without
// effect.
int Animator::Param(std::string_view name, AnimatorParameter::Type type, const char* what) const {
    if (!_controller)
        return -1;
    const int i = _controller->FindParameter(name);
    if (i < 0 || _controller->parameters[static_cast<std::size_t>(i)].type != type) {
        Log::Warning("Animator on '" + gameObject().name() + "' (" + _controller->source + "): no " + what +
                     " parameter named '" + std::string(name) + "'");
        return -1;
    }
    return i;
}

// The trigger stays set across frames until a transition that tests it is taken, or until it is
// reset.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Param(name, AnimatorParameter::Type::Trigger, "trigger"); i >= 0)
        _values[static_cast<std::size_t>(i)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    if (int i = Param(name, AnimatorParameter::Type::Trigger, "trigger"); i >= 0)
        _values[static_cast<std::size_t>(i)] = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Param(name, AnimatorParameter::Type::Bool, "bool"); i >= 0)
        _values[static_cast<std::size_t>(i)] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
    const int i = Param(name, AnimatorParameter::Type::Bool, "bool");
    return i >= 0 && _values[static_cast<std::size_t>(i)] != 0;
}

bool Animator::IsInState(std::string_view stateName) const { return currentStateName() == stateName; }

// The view points into the controller's own text, so it must not be kept past the controller's
// life.
std::string_view Animator::currentStateName() const {
    if (!_controller || _state < 0)
        return {};
    return _controller->states[static_cast<std::size_t>(_state)].name;
}

// Skips transitions and their conditions and leaves the parameters as they are, so a set trigger
// can still move the new state on. Playing the current state restarts it; an unknown name changes
// nothing.
void Animator::Play(std::string_view stateName) {
    if (!_controller)
        return;
    const int s = _controller->FindState(stateName);
    if (s < 0) {
        Log::Warning("Animator on '" + gameObject().name() + "': no state named '" + std::string(stateName) +
                     "'");
        return;
    }
    Enter(s);
}

// Restores the values before Enter, so that events at the start of the default clip already see
// the defaults. Unlike SetController it leaves _bindings alone, which saves finding the paths
// again.
void Animator::ResetState() {
    if (!_controller)
        return;
    for (std::size_t i = 0; i < _values.size(); ++i) {
        const AnimatorParameter& p = _controller->parameters[i];
        _values[i] = p.type == AnimatorParameter::Type::Bool && p.defaultValue ? 1 : 0;
    }
    Enter(_controller->defaultState);
}

bool Animator::unscaledTime() const { return _controller && _controller->unscaledTime; }

// State and time are set before any event fires, so a handler that asks for the current state gets
// the new one. Sampling at 0 shows the new pose at once; a state without a clip leaves the pose as
// it was.
void Animator::Enter(int state) {
    _state = state;
    _stateTime = 0.0f;
    const AnimatorState& s = _controller->states[static_cast<std::size_t>(state)];
    if (s.clip >= 0) {
        const AnimationClip& clip = _controller->clips[static_cast<std::size_t>(s.clip)];
        Sample(clip, 0.0f);
        // The window leaves out its start and includes its end, so starting at -1 lets an event at
        // time 0 fire on entry.
        FireEvents(clip, -1.0f, 0.0f);
    }
}

bool Animator::TryTransition() {
    const AnimatorState& current = _controller->states[static_cast<std::size_t>(_state)];
    // A state without a clip counts as played through once. For a looping clip the fraction keeps
    // growing: 3 s into a 2 s clip is 1.5, so an exit time of 1.5 waits for the middle of the
    // second pass.
    float fraction = 1.0f;
    if (current.clip >= 0)
        fraction = _stateTime / _controller->clips[static_cast<std::size_t>(current.clip)].duration;
    // Transitions out of the current state first, then those from any state, in file order.
    for (const std::vector<int>* list : {&_controller->transitionsFrom[static_cast<std::size_t>(_state)],
                                         &_controller->transitionsFrom.back()}) {
        for (int index : *list) {
            const AnimatorTransition& t = _controller->transitions[static_cast<std::size_t>(index)];
            if (t.hasExitTime && fraction < t.exitTime)
                continue;
            // All conditions must hold, and an empty list passes, leaving only the exit time to
            // decide.
            bool pass_ = true;
            for (const AnimatorCondition& c : t.conditions)
                pass_ = pass_ && (_values[static_cast<std::size_t>(c.parameter)] != 0) == c.value;
            if (!pass_)
                continue;
            // Triggers are cleared before Enter, so that one set again by an event of the new
            // state is kept, and one trigger does not carry the machine through two transitions.
            for (const AnimatorCondition& c : t.conditions)
                if (_controller->parameters[static_cast<std::size_t>(c.parameter)].type ==
                    AnimatorParameter::Type::Trigger)
                    _values[static_cast<std::size_t>(c.parameter)] = 0; // a trigger is used up
            Enter(t.to);
            return true;
        }
    }
    return false;
}

// Transitions are judged on the time reached last frame; the state they lead to then gets the
// whole of this frame's dt.
void Animator::Advance(float dt) {
    if (!_controller || _state < 0)
        return;
    const auto keep = _controller; // an event may swap the controller
    const auto life = lifeToken();
    // At most a few transitions per frame, so that a loop of exit-time transitions cannot spin.
    for (int i = 0; i < 4 && TryTransition(); ++i) {
    }
    const int state = _state;
    const AnimatorState& s = keep->states[static_cast<std::size_t>(state)];
    const float before = _stateTime;
    // The time is not wrapped here, since exit times and event passes count over all loops. A
    // speed of 0 holds the pose and fires no events.
    _stateTime += dt * s.speed;
    if (s.clip < 0)
        return;
    const AnimationClip& clip = keep->clips[static_cast<std::size_t>(s.clip)];
    FireEvents(clip, before, _stateTime);
    // After such an event this clip is out of date, and sampling it would overwrite the pose of
    // the new state or touch a destroyed object.
    if (!life->alive || _controller != keep || _state != state)
        return;
    // A looping clip wraps, so 5.5 s into a 2 s clip reads 1.5 s; any other clip holds its end
    // pose.
    Sample(clip, clip.loop ? std::fmod(_stateTime, clip.duration) : std::min(_stateTime, clip.duration));
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to) {
    // An event at clip time e fires whenever the state's running time passes k x duration + e
    // (k = 0 only, for a clip that does not loop).
    if (to <= from)
        return;
    const auto life = lifeToken();
    const auto keep = _controller;
    const int state = _state;
    // Events go in the clip's list order, so two that fall in the same window fire as listed, not
    // by time.
    for (const ClipEvent& e : clip.events) {
        // The first pass that can lie after `from`. For a 2 s loop with an event at 0.5 s and a
        // window from 2.4 to 2.6, k is floor(0.95) + 1 = 1, so the event fires at 2.5; the next
        // pass, 4.5, ends the loop.
        double k = clip.loop ? std::floor((from - e.time) / clip.duration) + 1.0 : 0.0;
        // No pass lies before the state began; Enter's start of -1 would otherwise give negative
        // passes on short clips.
        if (k < 0.0)
            k = 0.0;
        // The cap bounds the work when a long frame covers many passes of a very short clip;
        // passes beyond it are dropped.
        for (int fired = 0; fired < 16; ++fired, k += 1.0) {
            const double at = k * clip.duration + e.time;
            if (at <= from)
                continue;
            if (at > to || (!clip.loop && k > 0.0))
                break;
            if (!gameObject().SendMessage(e.function))
                Log::Warning("Animator on '" + gameObject().name() + "': no component takes the event '" +
                             e.function + "'");
            if (!life->alive || _controller != keep || _state != state)
                return; // the event destroyed us or moved the state machine on
            if (!clip.loop)
                break;
        }
    }
}

// Finds a clip's targets on first use and keeps them until the controller is set again. The
// pointers are raw, so the children they name must live as long as the clip may play.
Animator::ClipBindings& Animator::Bindings(int clipIndex) {
    ClipBindings& cb = _bindings[static_cast<std::size_t>(clipIndex)];
    if (cb.resolved)
        return cb;
    // Marked before the search, so a missing child is warned about once and not looked up every
    // frame.
    cb.resolved = true;
    const AnimationClip& clip = _controller->clips[static_cast<std::size_t>(clipIndex)];
    for (std::size_t i = 0; i < clip.curves.size(); ++i) {
        const ClipCurve& curve = clip.curves[i];
        Binding b;
        // Curves without a target are skipped, so a binding's position in the list may differ from
        // its curve's index, which is therefore stored.
        b.curve = static_cast<int>(i);
        b.transform = FindPath(transform(), curve.path);
        if (b.transform == nullptr) {
            Log::Warning("Animator on '" + gameObject().name() + "' (" + _controller->source + "), clip '" +
                         clip.name + "': no child at path '" + curve.path + "'");
            continue;
        }
        if (curve.property == ClipProperty::Color || curve.property == ClipProperty::Alpha) {
            // The first component that is a ColorTarget takes the colour, so component order
            // matters when an object has several.
            for (const auto& c : b.transform->gameObject().components())
                if (auto* target = dynamic_cast<ColorTarget*>(c.get())) {
                    b.color = target;
                    break;
                }
            if (b.color == nullptr) {
                Log::Warning("Animator on '" + gameObject().name() + "', clip '" + clip.name + "': '" +
                             curve.path + "' has nothing with a colour to animate");
                continue;
            }
        }
        cb.bindings.push_back(b);
    }
    return cb;
}

void Animator::Sample(const AnimationClip& clip, float time) {
    // The index comes from the clip's address, so the clip must be an element of the current
    // controller's list, not a copy or one from a replaced controller.
    const int clipIndex = static_cast<int>(&clip - _controller->clips.data());
    for (const Binding& b : Bindings(clipIndex).bindings) {
        const ClipCurve& curve = clip.curves[static_cast<std::size_t>(b.curve)];
        float v[4];
        Evaluate(curve, time, v);
        Transform& t = *b.transform;
        switch (curve.property) {
        case ClipProperty::PositionX:
        case ClipProperty::PositionY:
        case ClipProperty::PositionZ: {
            // Only one axis is replaced and the others are read back, so separate x, y and z
            // curves add up to one position.
            Vector3 p = t.localPosition();
            (curve.property == ClipProperty::PositionX   ? p.x
             : curve.property == ClipProperty::PositionY ? p.y
                                                         : p.z) = v[0];
            t.SetLocalPosition(p);
            break;
        }
        case ClipProperty::ScaleX:
        case ClipProperty::ScaleY:
        case ClipProperty::ScaleZ: {
            Vector3 s = t.localScale();
            (curve.property == ClipProperty::ScaleX   ? s.x
             : curve.property == ClipProperty::ScaleY ? s.y
                                                      : s.z) = v[0];
            t.SetLocalScale(s);
            break;
        }
        case ClipProperty::Rotation:
            t.SetLocalRotationZ(v[0]);
            break;
        case ClipProperty::Active:
            if (&t != &transform()) // an animator never switches its own object off
                t.gameObject().SetActive(v[0] >= 0.5f);
            break;
        case ClipProperty::Color:
            b.color->SetColor({v[0], v[1], v[2], v[3]});
            break;
        case ClipProperty::Alpha: {
            // Keeps the target's red, green and blue. Curves apply in file order, so an alpha
            // curve listed after a colour curve on the same target overrides its alpha.
            Color c = b.color->GetColor();
            c.a = v[0];
            b.color->SetColor(c);
            break;
        }
        }
    }
}

// Added at the end, so an animator enabled by an event during Animate is still reached in that
// frame.
void Animator::OnEnable() { Live().push_back(this); }

void Animator::OnDisable() { std::erase(Live(), this); }

void AnimatorModule::Animate() {
    auto& live = Live();
    // Index loop: an event may enable or disable animators.
    for (std::size_t i = 0; i < live.size(); ++i) {
        Animator* a = live[i];
        // The clock is chosen per animator from its controller, so unscaled ones can keep moving
        // when game time is slowed.
        a->Advance(a->unscaledTime() ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
}

} // namespace engine
