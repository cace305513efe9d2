#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {

/// A multicast notification that may be raised from any thread, as an ad network's SDK raises
/// its events from threads of its own. Handlers run on the raising thread, in the order they
/// were added. Unlike Event, every call is thread-safe; handlers must do little (log, post to
/// the main thread) and must not block.
template <class... Args> class AgentEvent {
public:
    using Handler = std::function<void(Args...)>;

    AgentEvent() = default;
    AgentEvent(const AgentEvent&) = delete;
    AgentEvent& operator=(const AgentEvent&) = delete;

    /// Thread-safe. Returns the id that Remove takes (never 0).
    std::uint64_t Add(Handler handler) {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        std::lock_guard lock(_mutex);
        slot->id = ++_nextId;
        _slots.push_back(slot);
        return slot->id;
    }

    /// Thread-safe. When it returns, the handler is not running on another thread and will not
    /// be called again, so its owner may be destroyed. A handler may remove itself.
    void Remove(std::uint64_t id) {
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard lock(_mutex);
            auto it = std::find_if(_slots.begin(), _slots.end(), [id](const auto& s) { return s->id == id; });
            if (it == _slots.end())
                return;
            slot = *it;
            _slots.erase(it);
        }
        std::lock_guard running(slot->running);
        slot->alive = false;
    }

    /// Thread-safe. Calls every handler added before the call began.
    void Raise(Args... args) {
        std::vector<std::shared_ptr<Slot>> slots;
        {
            std::lock_guard lock(_mutex);
            slots = _slots;
        }
        for (const auto& slot : slots) {
            std::lock_guard running(slot->running);
            if (slot->alive)
                slot->handler(args...);
        }
    }

    /// Thread-safe.
    std::size_t handlerCount() const {
        std::lock_guard lock(_mutex);
        return _slots.size();
    }

private:
    struct Slot {
        std::uint64_t id = 0;
        Handler handler;
        // Held while the handler runs; recursive so that a handler can remove itself.
        std::recursive_mutex running;
        bool alive = true;
    };

    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<Slot>> _slots;
    std::uint64_t _nextId = 0;
};

} // namespace engine
