#pragma once

#include "engine/core/Event.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;

/// A background scene load. The scene is prepared over a frame (progress reaches 0.9) and then
/// held until allowSceneActivation is true; it becomes active at the end of that frame, when
/// progress is 1 and isDone true.
class AsyncOperation {
public:
    float progress() const { return _progress; }
    bool isDone() const { return _done; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return _scene; }

private:
    friend class SceneManager;
    std::string _scene;
    float _progress = 0.0f;
    bool _done = false;
    std::int64_t _requestedFrame = 0;
};

/// Scenes are builder functions registered by name. Loading replaces every object that is not
/// kept across loads, at the end of the frame. Main thread only.
class SceneManager {
public:
    /// The builder creates the scene's objects and sets their references; Awake and OnEnable of
    /// what it creates run when it returns.
    using Builder = std::function<void(Scene&)>;

    static void RegisterScene(std::string name, Builder builder);
    static bool HasScene(std::string_view name);
    static std::vector<std::string> SceneNames();

    /// Switches at the end of the frame. An unknown name is logged as an error and changes nothing.
    static void LoadScene(std::string_view name);
    /// Starts a background load; nullptr (with an error logged) for an unknown name.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
    /// Switches now (start-up and tests). False, with an error logged, for an unknown name.
    static bool LoadSceneNow(std::string_view name);

    static Scene& GetActiveScene();
    /// The scene that holds objects kept across loads.
    static Scene& persistentScene();

    /// Raised after a switch with the previous scene's name and the new scene.
    static Event<const std::string&, Scene&>& activeSceneChanged();
    /// Wall-clock seconds the last switch took: unloading the previous scene and running the new
    /// scene's builder (its Awake and OnEnable calls included). For reports; 0 before any switch.
    static double lastLoadSeconds();

    /// The frame loop calls this at the end of each frame.
    static void ProcessPendingLoads();
    /// Destroys every scene, the persistent one included (shutdown and tests).
    static void UnloadAll();
    /// Forgets the registered builders too.
    static void ClearRegistry();

private:
    static void Switch(const std::string& name);
};

} // namespace engine
