#pragma once

namespace Services::Ads {

/// Something a weighted random choice can pick: its weight is GetProbability().
class IRandomElement {
public:
    virtual ~IRandomElement() = default;
    virtual float GetProbability() const = 0;
};

} // namespace Services::Ads
