/*
 * Static entry points that look up the running PhysicsWorld on each call and forward to it, so no
 * state is kept here and settings last only as long as that world. Layer numbers are checked
 * before the lookup, so a bad layer is logged even when no world runs and gives one error, not
 * two. When the lookup finds nothing, setters do nothing and getters return a fixed fallback.
 */
#include "engine/physics/Physics2D.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

#include <string>

namespace engine {
namespace {

// Callers must test the result: it is null when no world is current. The error is logged on every
// such call, so a query made each frame repeats it.
PhysicsWorld* World(const char* call) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (world == nullptr)
        Log::Error(std::string("Physics2D::") + call +
                   ": no physics is running; add an engine::Physics2DModule to the Application before Init");
    return world;
}

// Logs and returns false for a layer such as -1 or 32. Callers join two checks with ||, so when
// both layers are bad only the first is logged.
bool ValidLayer(int layer, const char* call) {
    if (layer >= 0 && layer <= 31)
        return true;
    Log::Error(std::string("Physics2D::") + call + ": layer " + std::to_string(layer) + " is outside 0..31");
    return false;
}

} // namespace

Vector2 Physics2D::gravity() {
    PhysicsWorld* world = World("gravity");
    return world != nullptr ? world->gravity() : Vector2{};
}

void Physics2D::SetGravity(Vector2 gravity) {
    if (PhysicsWorld* world = World("SetGravity"))
        world->SetGravity(gravity);
}

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA, "IgnoreLayerCollision") || !ValidLayer(layerB, "IgnoreLayerCollision"))
        return;
    if (PhysicsWorld* world = World("IgnoreLayerCollision"))
        world->SetLayersCollide(layerA, layerB, !ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layerA, int layerB) {
    if (!ValidLayer(layerA, "GetIgnoreLayerCollision") || !ValidLayer(layerB, "GetIgnoreLayerCollision"))
        return false;
    PhysicsWorld* world = World("GetIgnoreLayerCollision");
    // The world stores which layers meet, the opposite of ignoring, hence the negation here and in
    // the setter. A missing world gives false, the same answer as for a pair that meets.
    return world != nullptr && !world->LayersCollide(layerA, layerB);
}

int Physics2D::GetLayerCollisionMask(int layer) {
    if (!ValidLayer(layer, "GetLayerCollisionMask"))
        return 0;
    PhysicsWorld* world = World("GetLayerCollisionMask");
    // The cast keeps the bits, so a layer that meets all 32 layers gives -1, equal to AllLayers.
    return world != nullptr ? static_cast<int>(world->LayerMask(layer)) : 0;
}

std::optional<RaycastHit2D> Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance,
                                               int layerMask) {
    PhysicsWorld* world = World("Raycast");
    if (world == nullptr)
        return std::nullopt;
    // AllLayers (-1) becomes 0xFFFFFFFF here, with every layer's bit set.
    return world->Raycast(origin, direction, distance, static_cast<std::uint32_t>(layerMask));
}

bool Physics2D::queriesHitTriggers() {
    PhysicsWorld* world = World("queriesHitTriggers");
    return world == nullptr || world->queriesHitTriggers;
}

void Physics2D::SetQueriesHitTriggers(bool hit) {
    if (PhysicsWorld* world = World("SetQueriesHitTriggers"))
        world->queriesHitTriggers = hit;
}

bool Physics2D::queriesStartInColliders() {
    PhysicsWorld* world = World("queriesStartInColliders");
    return world == nullptr || world->queriesStartInColliders;
}

void Physics2D::SetQueriesStartInColliders(bool hit) {
    if (PhysicsWorld* world = World("SetQueriesStartInColliders"))
        world->queriesStartInColliders = hit;
}

} // namespace engine
