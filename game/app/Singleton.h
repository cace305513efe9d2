#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeName.h"

#include <string>

namespace ZorvGames::Utilities {

/// A component of which one instance lives at a time, reached through Instance. A second one
/// created while the first lives destroys itself. Subclasses put their start-up in
/// AwakeSingleton (called only for the instance that stays) and their clean-up in
/// OnDestroySingleton.
template <class T> class Singleton : public engine::Component {
public:
    static constexpr const char* PARENT_NAME = "[Singleton]";

    /// Path of the template a self-creating singleton is made from; none here.
    virtual std::string GetPrefabPath() const { return {}; }
    virtual bool isLoadFromPrefab() const { return false; }
    virtual bool isDontDestroy() const { return false; }

    static bool isExist() { return static_cast<bool>(_instance); }

    /// The live instance: found in the loaded scenes, or made on demand (from the template
    /// when the type loads from one).
    static T* Instance() {
        if (_instance)
            return _instance.get();
        if (T* found = engine::GameObject::FindObjectOfType<T>()) {
            _instance = found;
            return found;
        }
        const std::string typeName = engine::DottedTypeName<T>();
        Note("Can't find " + typeName + " in scene! Creating new...");
        engine::GameObject* holder = engine::GameObject::Create(std::string(PARENT_NAME) + " " + typeName);
        T* created = holder->AddComponent<T>();
        _instance = created;
        if (!created->isLoadFromPrefab())
            return _instance.get();

        const std::string path = created->GetPrefabPath();
        Note("Loading from prefab (path = " + path + ") ");
        const engine::Prefab* prefab = engine::Resources::Load(path);
        if (prefab == nullptr) {
            Fail("Error! Can't find prefab by path = " + path);
            return _instance.get();
        }
        engine::Object::DestroyImmediate(holder);
        _instance.reset();
        engine::GameObject* parent = ParentObject();
        engine::GameObject* copy = engine::Resources::Instantiate(*prefab, &parent->transform());
        if (copy != nullptr) {
            copy->SetName(prefab->name);
            if (T* inCopy = copy->GetComponentInChildren<T>(true))
                _instance = inCopy;
        }
        if (!_instance)
            Fail("Error! Can't find " + typeName + " instance in prefab");
        return _instance.get();
    }

    void Awake() final {
        if (_instance && _instance.get() != static_cast<T*>(this)) {
            Warn("Destroing duplicate of type: " + engine::DottedTypeName<T>());
            engine::Object::DestroyImmediate(this);
            return; // this component is gone
        }
        _instance = static_cast<T*>(this);
        if (isDontDestroy())
            engine::GameObject::DontDestroyOnLoad(&transform().root().gameObject());
        AwakeSingleton();
    }

    void OnDestroy() final {
        if (_instance.get() == static_cast<T*>(this))
            _instance.reset();
        OnDestroySingleton();
    }

protected:
    /// Start-up of the instance that stays.
    virtual void AwakeSingleton() {}
    virtual void OnDestroySingleton() {}

    static inline engine::Ref<T> _instance;
    static inline engine::Ref<engine::GameObject> _parent;

private:
    static void Note(const std::string& text) { engine::Log::Info(std::string(PARENT_NAME) + " " + text); }
    static void Warn(const std::string& text) { engine::Log::Warning(std::string(PARENT_NAME) + " " + text); }
    static void Fail(const std::string& text) { engine::Log::Error(std::string(PARENT_NAME) + " " + text); }

    /// The object under which template copies are placed: found by name, or made.
    static engine::GameObject* ParentObject() {
        if (!_parent)
            _parent = engine::GameObject::Find(PARENT_NAME);
        if (!_parent) {
            engine::GameObject* made = engine::GameObject::Create(PARENT_NAME);
            engine::GameObject::DontDestroyOnLoad(made);
            _parent = made;
        }
        return _parent.get();
    }
};

/// A singleton kept alive across scene loads.
template <class T> class SingletonPersistent : public Singleton<T> {
public:
    bool isDontDestroy() const override { return true; }
};

/// A singleton made from a template resource when first asked for, kept across scene loads.
template <class T> class SingletonSelfCreator : public Singleton<T> {
public:
    std::string GetPrefabPath() const override { return prefabPath(); }
    bool isLoadFromPrefab() const override { return true; }
    bool isDontDestroy() const override { return true; }

protected:
    /// The template's resource path.
    virtual std::string prefabPath() const = 0;
};

} // namespace ZorvGames::Utilities
