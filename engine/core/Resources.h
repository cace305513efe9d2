#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;
class Transform;

/// A template: a named recipe that builds an object tree. Making a copy runs the recipe again.
struct Prefab {
    std::string name;
    /// Builds the tree under parent (nullptr: a root in the active scene) and returns its root.
    std::function<GameObject*(Transform* parent)> build;
};

/// Templates registered by path ("resources loaded by path"). Main thread only.
class Resources {
public:
    static void RegisterPrefab(std::string path, Prefab prefab);
    /// The template at that path, or nullptr. The pointer stays valid until it is unregistered.
    static const Prefab* Load(std::string_view path);
    static void Unregister(std::string_view path);
    static void Clear();
    static std::vector<std::string> Paths();

    /// Makes a copy of a template, named after it with "(Clone)". Awake and OnEnable of its
    /// components run after the recipe has returned. Returns nullptr if the recipe made nothing.
    static GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
};

} // namespace engine
