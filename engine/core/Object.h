#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

namespace detail {
/// Shared between an object and every Ref to it; cleared when the object goes away.
struct LifeToken {
    bool alive = true;
};
} // namespace detail

/// Base of everything that lives in a scene: game objects and their components. Not copyable.
/// Its life token lets Ref<T> and events notice that it was destroyed.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return _name; }
    virtual void SetName(std::string name) { _name = std::move(name); }

    /// Unique for the life of the process.
    std::int64_t GetInstanceID() const { return _instanceId; }

    /// Destroys a game object (with its children) or a component at the end of the frame.
    /// OnDisable and OnDestroy run then. Calling it twice is harmless.
    static void Destroy(Object* object);
    /// Destroys at once. Never call it on the component whose callback is running.
    static void DestroyImmediate(Object* object);

    const std::shared_ptr<detail::LifeToken>& lifeToken() const { return _life; }

protected:
    virtual void RequestDestroy() = 0;
    virtual void DestroyNow() = 0;

private:
    std::string _name;
    std::int64_t _instanceId;
    std::shared_ptr<detail::LifeToken> _life;
};

} // namespace engine
