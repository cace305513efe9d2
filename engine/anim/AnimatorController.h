#pragma once

#include "engine/anim/Easing.h"
#include "engine/core/Color.h"
#include "engine/core/Result.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What a clip curve drives on its target object.
enum class ClipProperty {
    PositionX,
    PositionY,
    PositionZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    Rotation,
    Active,
    Color,
    Alpha
};

struct ClipKey {
    float time = 0.0f;
    float value[4] = {0, 0, 0, 0}; // a number, a flag (0 or 1) or a colour (r g b a)
    EaseType ease = EaseType::linear;
};

struct ClipCurve {
    std::string path; // child path from the animator's object ("" = the object itself, "A/B")
    ClipProperty property = ClipProperty::PositionX;
    std::vector<ClipKey> keys;
};

struct ClipEvent {
    float time = 0.0f;
    std::string function; // an operation called by name on the animator's object
};

struct AnimationClip {
    std::string name;
    float duration = 1.0f;
    bool loop = false;
    std::vector<ClipCurve> curves;
    std::vector<ClipEvent> events;
};

struct AnimatorParameter {
    enum class Type { Trigger, Bool };
    std::string name;
    Type type = Type::Bool;
    bool defaultValue = false;
};

struct AnimatorCondition {
    int parameter = -1;
    bool value = true; // for bools: the value that passes; triggers pass when set
};

struct AnimatorTransition {
    int from = -1; // -1: from any state
    int to = 0;
    bool hasExitTime = false;
    float exitTime = 1.0f; // fraction of the state's clip
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    int clip = -1; // -1: a state without motion
    float speed = 1.0f;
};

/// An animation state machine read from JSON (assets/animators/*.json; the format is in
/// docs/animator.md). Shared, read-only, by every animator that uses it.
struct AnimatorController {
    std::string source; // the file it came from, for messages
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimationClip> clips;
    std::vector<AnimatorTransition> transitions;
    /// For each state, the transitions out of it (indices into transitions, in file order), and
    /// last those from any state: what an animator looks through, made once by Parse.
    std::vector<std::vector<int>> transitionsFrom;
    int defaultState = 0;
    bool unscaledTime = false;

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    /// Parses and checks a controller; an error names the source and the entry.
    static Result<std::shared_ptr<const AnimatorController>> Parse(std::string_view text, std::string source);
    /// Loads assets/<relativePath>, cached by path.
    static Result<std::shared_ptr<const AnimatorController>> Load(const std::string& relativePath);
};

} // namespace engine
