#pragma once

#include <optional>
#include <utility>
#include <vector>

namespace Services::Ads::Utilites {

/// A fixed list handed out in turn, starting again at the front after the last element.
template <class T> class CycledQueue {
public:
    CycledQueue() = default;
    explicit CycledQueue(std::vector<T> elements) : queue(std::move(elements)) {}

    std::vector<T> queue;
    int index = 0;

    /// Yields the element at index and moves on (wrapping to 0); false, yielding nothing, when
    /// index lies outside the list.
    bool Next(T& obj) {
        if (index < 0 || index >= Count())
            return false;
        obj = queue[static_cast<std::size_t>(index)];
        index = index + 1 >= Count() ? 0 : index + 1;
        return true;
    }

    std::optional<T> GetCurrent() const {
        if (index < 0 || index >= Count())
            return std::nullopt;
        return queue[static_cast<std::size_t>(index)];
    }

    int Count() const { return static_cast<int>(queue.size()); }
};

} // namespace Services::Ads::Utilites
