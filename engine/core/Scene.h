#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

/// A loaded scene: owns its game objects. The active scene receives new objects; a second,
/// persistent scene ("DontDestroyOnLoad") holds what is kept across loads.
class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return _name; }
    /// Root objects in order.
    const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }
    int rootCount() const { return static_cast<int>(_roots.size()); }
    /// Every object, in creation order.
    std::size_t objectCount() const { return _objects.size(); }

private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class PlayerLoop;

    GameObject& Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject& object);
    void AddRoot(GameObject& object, int index = -1);
    void RemoveRoot(GameObject& object);
    /// Destroys every object at once (scene unload).
    void DestroyAll();

    std::string _name;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<GameObject*> _roots;
};

} // namespace engine
