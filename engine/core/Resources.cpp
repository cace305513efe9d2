/*
 * Keeps a path-to-recipe table and makes object trees by running a recipe again for each copy.
 * Each template sits in its own heap block, so a pointer from Load survives other registrations
 * but dies when its own path is registered again, removed or cleared.
 */
#include "engine/core/Resources.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Ref.h"

#include <map>
#include <memory>

namespace engine {
namespace {
std::map<std::string, std::unique_ptr<Prefab>, std::less<>>& Registry() {
    static std::map<std::string, std::unique_ptr<Prefab>, std::less<>> registry;
    return registry;
}
} // namespace

void Resources::RegisterPrefab(std::string path, Prefab prefab) {
    Registry()[std::move(path)] = std::make_unique<Prefab>(std::move(prefab));
}

const Prefab* Resources::Load(std::string_view path) {
    auto it = Registry().find(path);
    return it == Registry().end() ? nullptr : it->second.get();
}

void Resources::Unregister(std::string_view path) {
    auto it = Registry().find(path);
    if (it != Registry().end())
        Registry().erase(it);
}

void Resources::Clear() { Registry().clear(); }

std::vector<std::string> Resources::Paths() {
    std::vector<std::string> out;
    for (const auto& [path, prefab] : Registry())
        out.push_back(path);
    return out;
}

GameObject* Resources::Instantiate(const Prefab& prefab, Transform* parent) {
    if (!prefab.build) {
        Log::Error("Resources: template '" + prefab.name + "' has no recipe");
        return nullptr;
    }
    // A Ref instead of a raw pointer: components may wake when the scope closes and destroy the
    // object, and the Ref then gives nullptr.
    Ref<GameObject> root;
    {
        // The rename stays inside the scope, so the copy has its "(Clone)" name before the scope
        // closes.
        BuildScope scope;
        root = prefab.build(parent);
        if (root)
            root->SetName(prefab.name + "(Clone)");
    }
    return root.get(); // an Awake may have destroyed it
}

} // namespace engine
