#pragma once

#include "engine/core/Result.h"

namespace engine {

struct AppOptions;

/// A back end that takes part in the frame (physics, rendering, audio, animation, input...).
/// The application calls each hook at its place in the frame, in the order the modules were
/// added; see Application.cpp for the whole order.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual const char* moduleName() const = 0;

    /// Once, before the first scene loads. A failure stops start-up with its message.
    virtual Status Init(const AppOptions&) { return Status::Ok(); }
    /// 1. Platform events to input, pointer events to the UI.
    virtual void PollEvents() {}
    /// 4. Inside each fixed step, after FixedUpdate: transforms to bodies, the step, bodies to
    /// transforms, contact and trigger callbacks.
    virtual void FixedStep() {}
    /// 5. After Update and the routines: tweens.
    virtual void AfterUpdate() {}
    /// 6. After LateUpdate: animation and armature evaluation.
    virtual void Animate() {}
    /// Held frames only (Application::Hold), after the platform events and main-thread tasks:
    /// the holder's own update, on the frame's real (or, headless, fixed) delta in seconds.
    virtual void HeldFrame(float) {}
    /// 7. Drawing: world cameras, then canvases.
    virtual void Render() {}
    /// 8. After the end-of-frame routines, before deferred destruction (screenshots).
    virtual void EndOfFrame() {}
    /// Once, after the last frame, before the scenes are destroyed.
    virtual void Shutdown() {}
};

} // namespace engine
