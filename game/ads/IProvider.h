#pragma once

#include "game/ads/IRandomElement.h"

namespace Services::Ads {

class AdProviderBase;

/// An ad network provider as the manager's random lists see it.
class IProvider : public virtual IRandomElement {
public:
    /// The provider object itself.
    virtual AdProviderBase* This() = 0;
};

} // namespace Services::Ads
