#pragma once

#include "engine/core/Object.h"

#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

/// A non-owning reference to a scene object that reads as empty once the object is destroyed.
/// Copying it costs a reference-count increment; it never allocates.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _ptr(target) {
        if (target != nullptr)
            _life = static_cast<const Object*>(target)->lifeToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : _ptr(other.get()) {
        if (_ptr != nullptr)
            _life = other.lifeToken();
    }

    /// The target, or nullptr when it is gone or was never set.
    T* get() const { return (_life && _life->alive) ? _ptr : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    void reset() {
        _ptr = nullptr;
        _life.reset();
    }

    const std::shared_ptr<detail::LifeToken>& lifeToken() const { return _life; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* _ptr = nullptr;
    std::shared_ptr<detail::LifeToken> _life;
};

} // namespace engine
