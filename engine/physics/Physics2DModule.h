#pragma once

#include "engine/core/EngineModule.h"

#include <cstdint>
#include <memory>

namespace engine {

class PhysicsWorld;

/// Time spent in the physics, summed over the fixed steps since profiling was switched on.
struct Physics2DProfile {
    std::int64_t steps = 0;
    /// Inside Box2D's world step alone.
    double worldStepSeconds = 0.0;
    /// The whole fixed step: transforms to bodies, the world step, bodies to transforms and the
    /// contact and trigger callbacks.
    double fixedStepSeconds = 0.0;
};

/// The 2D physics back end (Box2D). Add it with Application::AddModule before Application::Init.
/// Each fixed step (after FixedUpdate) it moves bodies whose transforms were moved, steps the world
/// by Time::fixedDeltaTime(), writes the bodies' poses to their transforms, then delivers the
/// contact and trigger callbacks queued during the step, in the order the contacts began or ended,
/// followed by the stay callbacks.
///
/// Settings read at Init: "physics.gravityX" (default 0), "physics.gravityY" (-9.81),
/// "physics.velocityIterations" (8), "physics.positionIterations" (3).
class Physics2DModule final : public EngineModule {
public:
    Physics2DModule();
    ~Physics2DModule() override;

    const char* moduleName() const override { return "physics2d"; }
    Status Init(const AppOptions& options) override;
    void FixedStep() override;
    void Shutdown() override;

    /// Measuring costs two clock reads per step; off by default. Switching it on clears the sums.
    void SetProfiling(bool on);
    Physics2DProfile profile() const;

private:
    std::unique_ptr<PhysicsWorld> _world;
    bool _profiling = false;
};

} // namespace engine
