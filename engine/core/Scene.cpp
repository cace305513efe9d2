/*
 * Owns the objects of one scene and, apart from that, keeps an ordered list of its roots as plain
 * pointers. Adopt and Release move ownership only; callers keep the root list in step through
 * AddRoot and RemoveRoot.
 */
#include "engine/core/Scene.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"

#include <algorithm>

namespace engine {

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() { DestroyAll(); }

GameObject& Scene::Adopt(std::unique_ptr<GameObject> object) {
    GameObject& ref = *object;
    _objects.push_back(std::move(object));
    return ref;
}

std::unique_ptr<GameObject> Scene::Release(GameObject& object) {
    auto it = std::find_if(_objects.begin(), _objects.end(),
                           [&](const std::unique_ptr<GameObject>& o) { return o.get() == &object; });
    if (it == _objects.end())
        return nullptr;
    std::unique_ptr<GameObject> out = std::move(*it);
    _objects.erase(it);
    return out;
}

// A negative index, or one at or past the end, appends.
void Scene::AddRoot(GameObject& object, int index) {
    if (index < 0 || index >= static_cast<int>(_roots.size()))
        _roots.push_back(&object);
    else
        _roots.insert(_roots.begin() + index, &object);
}

void Scene::RemoveRoot(GameObject& object) {
    _roots.erase(std::remove(_roots.begin(), _roots.end(), &object), _roots.end());
}

// The loop ends only once _roots is empty, so each DestroyObjectNow call must take its object off
// that list.
void Scene::DestroyAll() {
    while (!_roots.empty())
        PlayerLoop::DestroyObjectNow(*_roots.front());
    _objects.clear();
}

} // namespace engine
