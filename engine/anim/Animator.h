#pragma once

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/EngineModule.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Transform;

/// Plays an animation state machine on its object. Each frame (after LateUpdate) it takes the
/// first transition whose conditions hold, advances the current state's clip and writes the
/// clip's curves to the object and its children; clip events call operations by name on the
/// object, once per pass of their time. A disabled animator holds its state and pose.
class Animator final : public Component {
public:
    /// Loads the controller (assets/<relativePath>). A bad file is one error naming it and the
    /// entry; the animator then stays still.
    bool LoadController(const std::string& relativePath);
    void SetController(std::shared_ptr<const AnimatorController> controller);
    bool hasController() const { return static_cast<bool>(_controller); }

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    bool IsInState(std::string_view stateName) const;
    std::string_view currentStateName() const;
    /// Seconds into the current state.
    float stateTime() const { return _stateTime; }
    /// Jumps to a state now (its clip from the start).
    void Play(std::string_view stateName);
    /// Back to the controller's default state with every parameter at its default, as when the
    /// controller was set, keeping the clips' bindings; allocates nothing. For an object taken
    /// back into use from a pool.
    void ResetState();

    /// Advances by dt seconds; the animator module calls it every frame.
    void Advance(float dt);
    bool unscaledTime() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Binding {
        int curve = -1;
        Transform* transform = nullptr;
        ColorTarget* color = nullptr;
    };
    struct ClipBindings {
        bool resolved = false;
        std::vector<Binding> bindings;
    };

    int Param(std::string_view name, AnimatorParameter::Type type, const char* what) const;
    void Enter(int state);
    bool TryTransition();
    void Sample(const AnimationClip& clip, float time);
    void FireEvents(const AnimationClip& clip, float from, float to);
    ClipBindings& Bindings(int clip);

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<char> _values; // parameter values (bools and set triggers)
    std::vector<ClipBindings> _bindings;
    int _state = -1;
    float _stateTime = 0.0f;
};

/// Advances every enabled animator after LateUpdate.
class AnimatorModule final : public EngineModule {
public:
    const char* moduleName() const override { return "animators"; }
    void Animate() override;
};

} // namespace engine
