#pragma once

#include "engine/anim/Easing.h"
#include "engine/core/Color.h"
#include "engine/core/EngineModule.h"
#include "engine/core/Vector3.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class GameObject;

enum class LoopType { none, loop, pingPong };

/// Options of a tween, with their defaults.
struct TweenOptions {
    /// Stop it by this name later (with StopByName). Empty: unnamed.
    std::string name;
    /// Seconds for one pass from start to end.
    float time = 1.0f;
    /// World units (or value units) per second; when > 0 it replaces time: time = distance / speed.
    float speed = 0.0f;
    /// Seconds to wait before starting; a move or scale takes its start value when the wait ends.
    float delay = 0.0f;
    EaseType easeType = EaseType::linear;
    LoopType loopType = LoopType::none;
    /// Counts real time, so that it runs while the game is paused (time scale 0).
    bool ignoreTimeScale = false;
    /// Move tweens: move the local position (true) or the world position (false).
    bool isLocal = false;
    /// Called once at the end of a tween that does not loop.
    std::function<void()> onComplete;
};

/// A tween option value in the table form.
using TweenArg =
    std::variant<float, int, bool, std::string, Vector3, Color, std::function<void()>,
                 std::function<void(float)>, std::function<void(Vector3)>, std::function<void(Color)>>;

/// The table form of tween options, as game code writes them:
///   TweenArgs{{"from", 1.0f}, {"to", 0}, {"time", 0.3f}, {"easetype", "easeInOutCubic"},
///             {"onupdate", std::function<void(float)>(...)}, {"oncomplete", "GoToZeroScale"}}
/// Keys: "name", "from", "to", "position" (move target), "scale" (scale target), "time", "speed",
/// "delay", "easetype", "looptype" ("none", "loop", "pingPong"), "islocal", "ignoretimescale",
/// "onupdate" (a function of the value), "oncomplete" (a function, or the name of an operation
/// to call on the tweened object, or on "oncompletetarget" when that is given as an object name).
using TweenArgs = std::vector<std::pair<std::string, TweenArg>>;

/// Tweens: move, scale and value animations on an object, advanced once per frame after Update.
/// A tween ends silently (no callbacks) when its object is destroyed. A new move (or scale)
/// tween on an object replaces the move (or scale) tween already running there; value tweens run
/// side by side. Main thread only.
///
/// The records of ended tweens are kept and reused, and the options are copied into them: a caller
/// that keeps its TweenOptions (and so its name's storage) and passes an update function that fits
/// std::function's own room (a captured pointer) starts a tween without allocating.
class Tween {
public:
    static void MoveTo(GameObject& target, Vector3 to, const TweenOptions& options);
    static void ScaleTo(GameObject& target, Vector3 to, const TweenOptions& options);
    static void ValueTo(GameObject& target, float from, float to, const TweenOptions& options,
                        std::function<void(float)> onUpdate);
    static void ValueTo(GameObject& target, Vector3 from, Vector3 to, const TweenOptions& options,
                        std::function<void(Vector3)> onUpdate);
    static void ValueTo(GameObject& target, Color from, Color to, const TweenOptions& options,
                        std::function<void(Color)> onUpdate);

    /// The table forms. An unknown key or a value of the wrong type is logged as an error naming
    /// it, and the tween is not started.
    static bool MoveTo(GameObject& target, const TweenArgs& args);
    static bool ScaleTo(GameObject& target, const TweenArgs& args);
    static bool ValueTo(GameObject& target, const TweenArgs& args);

    static void Stop(GameObject& target);
    static void StopByName(GameObject& target, std::string_view name);
    /// Stops every tween with that name, on any object.
    static void StopByName(std::string_view name);
    static int Count(const GameObject& target);
    static int Count();

    /// Advances every tween by one frame (the tween module calls it).
    static void UpdateAll();
    /// Makes tween records ready (with room for a name of 64 characters) until there are `count`,
    /// so that up to that many tweens running at once allocate nothing when they start. Call when a scene is
    /// built, not in a per-frame path; Clear lets them go.
    static void Reserve(int count);
    /// Drops every tween (shutdown and tests).
    static void Clear();
};

/// The module that advances tweens after Update each frame.
class TweenModule final : public EngineModule {
public:
    const char* moduleName() const override { return "tweens"; }
    void AfterUpdate() override { Tween::UpdateAll(); }
    void Shutdown() override { Tween::Clear(); }
};

} // namespace engine
