/*
 * Switches between scenes built by registered functions and keeps a second scene that outlives
 * switches. LoadScene and LoadSceneAsync only note a request; ProcessPendingLoads carries it out
 * later through Switch, while LoadSceneNow calls Switch at once. The state sits in one
 * function-local static, and both scenes are created on first request if absent.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <chrono>
#include <map>

namespace engine {
namespace {

struct SceneState {
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    // Empty means no request, and a later LoadScene overwrites an earlier one.
    std::string pendingLoad;
    std::shared_ptr<AsyncOperation> pendingAsync;
    Event<const std::string&, Scene&> changed;
    double lastLoadSeconds = 0.0;
};

SceneState& S() {
    static SceneState s;
    return s;
}

bool Known(std::string_view name) {
    if (S().builders.find(name) != S().builders.end())
        return true;
    std::string list;
    for (const auto& [n, b] : S().builders)
        list += (list.empty() ? "" : ", ") + n;
    Log::Error("SceneManager: no scene named '" + std::string(name) + "' is registered (known: " + list +
               ")");
    return false;
}

} // namespace

void SceneManager::RegisterScene(std::string name, Builder builder) {
    S().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) { return S().builders.find(name) != S().builders.end(); }

std::vector<std::string> SceneManager::SceneNames() {
    std::vector<std::string> out;
    for (const auto& [n, b] : S().builders)
        out.push_back(n);
    return out;
}

void SceneManager::LoadScene(std::string_view name) {
    if (!Known(name))
        return;
    S().pendingLoad = std::string(name);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    if (!Known(name))
        return nullptr;
    auto op = std::make_shared<AsyncOperation>();
    op->_scene = std::string(name);
    op->_requestedFrame = Time::frameCount();
    S().pendingAsync = op;
    return op;
}

bool SceneManager::LoadSceneNow(std::string_view name) {
    if (!Known(name))
        return false;
    Switch(std::string(name));
    return true;
}

Scene& SceneManager::GetActiveScene() {
    if (!S().active)
        S().active = std::make_unique<Scene>("");
    return *S().active;
}

Scene& SceneManager::persistentScene() {
    if (!S().persistent)
        S().persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    return *S().persistent;
}

Event<const std::string&, Scene&>& SceneManager::activeSceneChanged() { return S().changed; }

double SceneManager::lastLoadSeconds() { return S().lastLoadSeconds; }

void SceneManager::ProcessPendingLoads() {
    SceneState& s = S();
    if (!s.pendingLoad.empty()) {
        // The request is taken out before Switch, so a LoadScene made during the switch is kept
        // for the next call. The clear is needed because a moved-from string has no set content.
        const std::string name = std::move(s.pendingLoad);
        s.pendingLoad.clear();
        Switch(name);
    }
    if (auto op = s.pendingAsync) {
        // One frame to "load", then held at 0.9 until activation is allowed.
        if (op->_progress < 0.9f && Time::frameCount() > op->_requestedFrame)
            op->_progress = 0.9f;
        if (op->_progress >= 0.9f && op->allowSceneActivation) {
            // Emptied before Switch for the same reason: an async load requested during the switch
            // keeps its place. op still holds the operation, so it can be marked done afterwards.
            s.pendingAsync.reset();
            Switch(op->_scene);
            op->_progress = 1.0f;
            op->_done = true;
        }
    }
}

void SceneManager::Switch(const std::string& name) {
    SceneState& s = S();
    auto it = s.builders.find(name);
    if (it == s.builders.end())
        return;
    const auto started = std::chrono::steady_clock::now();
    // With active empty during the teardown, GetActiveScene makes an unnamed scene for code that
    // asks, and the assignment below replaces it.
    std::unique_ptr<Scene> previous = std::move(s.active);
    const std::string previousName = previous ? previous->name() : std::string();
    if (previous)
        previous->DestroyAll();
    s.active = std::make_unique<Scene>(name);
    {
        BuildScope scope;
        const Builder builder = it->second; // the builder may register scenes
        builder(*s.active);
    }
    previous.reset();
    // Covers teardown and building but not the listeners called next.
    s.lastLoadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    s.changed.Invoke(previousName, *s.active);
}

void SceneManager::UnloadAll() {
    SceneState& s = S();
    s.pendingLoad.clear();
    s.pendingAsync.reset();
    // Both scenes are emptied before either pointer is reset, so teardown code that asks for a
    // scene that exists gets it rather than causing a new one to be made.
    if (s.active)
        s.active->DestroyAll();
    if (s.persistent)
        s.persistent->DestroyAll();
    s.active.reset();
    s.persistent.reset();
}

// Forgets builders and listeners; loaded scenes and pending requests stay.
void SceneManager::ClearRegistry() {
    S().builders.clear();
    S().changed.Clear();
}

} // namespace engine
