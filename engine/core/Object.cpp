/*
 * Gives each object its id and a shared life token, which outlives the object and reads false once
 * the base destructor has run.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
std::int64_t g_nextInstanceId = 1;
}

Object::Object() : _instanceId(g_nextInstanceId++), _life(std::make_shared<detail::LifeToken>()) {}

Object::~Object() { _life->alive = false; }

void Object::Destroy(Object* object) {
    if (object != nullptr)
        object->RequestDestroy();
}

void Object::DestroyImmediate(Object* object) {
    if (object != nullptr)
        object->DestroyNow();
}

} // namespace engine
