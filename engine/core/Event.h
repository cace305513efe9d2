#pragma once

#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

/// Identifies a listener added as a plain function or lambda, for Remove.
struct EventToken {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// A multicast notification. Listeners are called in the order they were added. Adding or
/// removing during an invocation is safe: an added listener is first called by the next
/// invocation, a removed one is not called again. A listener whose owner (an engine Object) was
/// destroyed is skipped and dropped. Main thread only.
template <class... Args> class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Adds owner->method. Removing it again takes the same owner and method.
    template <class Owner, class Method> void Add(Owner* owner, Method method) {
        static_assert(std::is_member_function_pointer_v<Method>);
        Entry e;
        e.owner = static_cast<const void*>(owner);
        e.life = LifeOf(owner);
        e.method = KeyOf(method);
        // A plain function and the method's bytes instead of a closure: a std::function holding
        // an object and a member pointer would not fit its own room and would allocate.
        e.call = &CallMethod<Owner, Method>;
        Append(std::move(e));
    }

    /// Removes owner->method if present.
    template <class Owner, class Method> void Remove(Owner* owner, Method method) {
        const MethodKey key = KeyOf(method);
        for (auto& e : _entries) {
            if (!e->removed && e->owner == static_cast<const void*>(owner) && e->method == key) {
                MarkRemoved(*e);
                break;
            }
        }
        CompactIfIdle();
    }

    /// Adds a lambda or function; keep the token to remove it.
    template <class F> EventToken Add(F&& fn) {
        Entry e;
        e.token = ++_nextToken;
        e.fn = std::function<void(Args...)>(std::forward<F>(fn));
        const EventToken token{e.token};
        Append(std::move(e));
        return token;
    }

    /// Adds a lambda owned by an object: skipped once the owner is destroyed, removed by RemoveAll.
    template <class Owner, class F>
    requires(!std::is_member_function_pointer_v<std::decay_t<F>>) EventToken AddOwned(Owner* owner, F&& fn) {
        Entry e;
        e.owner = static_cast<const void*>(owner);
        e.life = LifeOf(owner);
        e.token = ++_nextToken;
        e.fn = std::function<void(Args...)>(std::forward<F>(fn));
        const EventToken token{e.token};
        Append(std::move(e));
        return token;
    }

    void Remove(EventToken token) {
        for (auto& e : _entries) {
            if (!e->removed && e->token == token.id && token.id != 0) {
                MarkRemoved(*e);
                break;
            }
        }
        CompactIfIdle();
    }

    /// Removes every listener of that owner.
    void RemoveAll(const void* owner) {
        for (auto& e : _entries)
            if (!e->removed && e->owner == owner)
                MarkRemoved(*e);
        CompactIfIdle();
    }

    void Clear() {
        for (auto& e : _entries)
            MarkRemoved(*e);
        CompactIfIdle();
    }

    /// Makes room for `count` more listeners, so that adding them (and removing them again)
    /// allocates nothing later; a lambda's own captures may still allocate. Call while the owner
    /// is being built, not in a per-frame path.
    void Reserve(std::size_t count) {
        const std::size_t total = _entries.size() + _spare.size() + count;
        _entries.reserve(total);
        _spare.reserve(total);
        for (std::size_t i = 0; i < count; ++i)
            _spare.push_back(std::make_unique<Entry>());
    }

    bool HasSubscribers() const {
        for (const auto& e : _entries)
            if (!e->removed && (!e->life || e->life->alive))
                return true;
        return false;
    }

    void Invoke(Args... args) {
        ++_depth;
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Entries are heap-held and only erased when no invocation runs, so this one stays
            // valid even if the listener adds or removes listeners.
            Entry& e = *_entries[i];
            if (e.removed)
                continue;
            if (e.life && !e.life->alive) {
                MarkRemoved(e);
                continue;
            }
            if (e.call != nullptr)
                e.call(e.owner, e.method, args...);
            else
                e.fn(args...);
        }
        --_depth;
        CompactIfIdle();
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    using MethodKey = std::array<unsigned char, 2 * sizeof(void*)>;

    struct Entry {
        std::function<void(Args...)> fn;
        /// Set for owner->method listeners instead of fn.
        void (*call)(const void* owner, const MethodKey& method, Args... args) = nullptr;
        const void* owner = nullptr;
        std::shared_ptr<detail::LifeToken> life;
        MethodKey method{};
        std::uint64_t token = 0;
        bool removed = false;
    };

    template <class Owner> static std::shared_ptr<detail::LifeToken> LifeOf(Owner* owner) {
        if constexpr (std::is_base_of_v<Object, Owner>)
            return owner != nullptr ? static_cast<const Object*>(owner)->lifeToken() : nullptr;
        else
            return nullptr;
    }

    template <class Owner, class Method>
    static void CallMethod(const void* owner, const MethodKey& key, Args... args) {
        Method method;
        std::memcpy(&method, key.data(), sizeof(Method));
        (static_cast<Owner*>(const_cast<void*>(owner))->*method)(args...);
    }

    template <class Method> static MethodKey KeyOf(Method method) {
        static_assert(sizeof(Method) <= sizeof(MethodKey), "member pointer too large");
        MethodKey key{};
        std::memcpy(key.data(), &method, sizeof(Method));
        return key;
    }

    void Append(Entry&& e) {
        // Removed entries are kept for reuse, so a listener that comes and goes allocates nothing.
        if (_spare.empty()) {
            _entries.push_back(std::make_unique<Entry>(std::move(e)));
            return;
        }
        std::unique_ptr<Entry> reused = std::move(_spare.back());
        _spare.pop_back();
        *reused = std::move(e);
        _entries.push_back(std::move(reused));
    }

    void MarkRemoved(Entry& e) {
        if (!e.removed) {
            e.removed = true;
            _dirty = true;
        }
    }

    void CompactIfIdle() {
        if (_depth != 0 || !_dirty)
            return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (!_entries[i]->removed) {
                if (kept != i)
                    _entries[kept] = std::move(_entries[i]);
                ++kept;
                continue;
            }
            *_entries[i] = Entry{}; // lets go of its function and the owner's life token
            _spare.push_back(std::move(_entries[i]));
        }
        _entries.resize(kept);
        _dirty = false;
    }

    std::vector<std::unique_ptr<Entry>> _entries;
    std::vector<std::unique_ptr<Entry>> _spare;
    std::uint64_t _nextToken = 0;
    int _depth = 0;
    bool _dirty = false;
};

} // namespace engine
