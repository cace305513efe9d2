#pragma once

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace Services::Ads::Utilites {

/// A fixed list of weighted elements (pointers to IRandomElement kinds) and a weighted random
/// choice among them. The weight sum is taken at construction and again by UpdateProbability(),
/// so a changed weight counts only from then on.
template <class T> class RandomList {
public:
    RandomList() = default;
    explicit RandomList(std::vector<T> elements) : queue(std::move(elements)) { UpdateProbability(); }

    std::vector<T> queue;
    float probability_sum = 0.0f;
    T current{};

    int Count() const { return static_cast<int>(queue.size()); }
    const std::vector<T>& List() const { return queue; }

    void UpdateProbability() {
        probability_sum = 0.0f;
        for (const T& element : queue)
            probability_sum += element->GetProbability();
    }

    /// Draws r from 0 to the weight sum (both included) and yields the first element whose
    /// running weight sum exceeds r. When none does (r equal to the sum, every weight 0, or no
    /// elements) it logs "RandomList send null", yields the first element (nothing when empty)
    /// and returns false.
    bool GetRandom(T& item) {
        const float r = engine::Random::Range(0.0f, probability_sum);
        float running = 0.0f;
        for (const T& element : queue) {
            running += element->GetProbability();
            if (r < running) {
                item = element;
                return true;
            }
        }
        engine::Log::Error("RandomList send null");
        item = queue.empty() ? T{} : queue.front();
        return false;
    }
};

} // namespace Services::Ads::Utilites
