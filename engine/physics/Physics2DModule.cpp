/*
 * Owns the PhysicsWorld between Init and Shutdown. Init reads the settings, builds the world and
 * publishes it as the current one, which is how the layer hook finds it; FixedStep then advances
 * it. With no world, stepping and shutting down do nothing and the profile is all zeros, so these
 * calls are valid before Init and after Shutdown.
 */
#include "engine/physics/Physics2DModule.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/Settings.h"
#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <string>

namespace engine {
namespace {

void OnLayerChanged(GameObject& object) {
    if (PhysicsWorld* world = PhysicsWorld::Current())
        world->LayerChanged(object);
}

float FiniteSetting(const char* key, double fallback) {
    const double value = Settings::GetFloat(key, fallback);
    if (std::isfinite(value))
        return static_cast<float>(value);
    Log::Error(std::string("settings: ") + key + " must be a finite number; using " +
               std::to_string(fallback));
    return static_cast<float>(fallback);
}

// An out-of-range value is replaced by the fallback, not clamped: 250 velocity iterations become
// 8, not 100.
int IterationSetting(const char* key, int fallback) {
    const int value = Settings::GetInt(key, fallback);
    if (value >= 1 && value <= 100)
        return value;
    Log::Error(std::string("settings: ") + key + " must be between 1 and 100 (it is " +
               std::to_string(value) + "); using " + std::to_string(fallback));
    return fallback;
}

} // namespace

Physics2DModule::Physics2DModule() = default;

Physics2DModule::~Physics2DModule() { Shutdown(); }

Status Physics2DModule::Init(const AppOptions&) {
    // This must precede the check below, or this module's own earlier world would be taken for
    // another module's.
    Shutdown(); // a second Init starts afresh
    if (PhysicsWorld::Current() != nullptr)
        return Status::Fail("another Physics2DModule is already running; add only one");
    PhysicsWorldSettings settings;
    settings.gravity = {FiniteSetting("physics.gravityX", 0.0), FiniteSetting("physics.gravityY", -9.81)};
    settings.velocityIterations = IterationSetting("physics.velocityIterations", 8);
    settings.positionIterations = IterationSetting("physics.positionIterations", 3);
    settings.roomAhead = Settings::GetBool("physics.roomAhead", false);
    _world = std::make_unique<PhysicsWorld>(settings);
    // The flag is kept in the module, so a choice made before Init, or before a restart, reaches
    // the new world.
    _world->SetProfiling(_profiling);
    PhysicsWorld::SetCurrent(_world.get());
    GameObject::SetLayerChangedHook(&OnLayerChanged);
    return Status::Ok();
}

void Physics2DModule::FixedStep() {
    if (_world)
        _world->Step(Time::fixedDeltaTime());
}

void Physics2DModule::Shutdown() {
    if (!_world)
        return;
    // The hook goes first, so layer changes no longer reach a world being taken down. The current
    // pointer is cleared before the world is freed, so Current() never returns a dangling pointer.
    GameObject::SetLayerChangedHook(nullptr);
    _world->DetachAll();
    if (PhysicsWorld::Current() == _world.get())
        PhysicsWorld::SetCurrent(nullptr);
    _world.reset();
}

void Physics2DModule::SetProfiling(bool on) {
    _profiling = on;
    if (_world)
        _world->SetProfiling(on);
}

Physics2DProfile Physics2DModule::profile() const { return _world ? _world->profile() : Physics2DProfile{}; }

} // namespace engine
