#pragma once

#include "engine/core/Ref.h"
#include "game/ads/AdProviderID.h"
#include "game/ads/AdState.h"
#include "game/ads/IProvider.h"
#include "game/ads/Provider.h"

#include <string>

namespace Services::Ads {

class AdsManager;

/// The common base of the network providers: the manager it reports to, the network's ids and
/// its weight in the manager's weighted choice. Owned by the manager's provider map.
class AdProviderBase : public virtual IProvider {
public:
    AdProviderBase(AdsManager* manager, AdProviderID ids, float probability);
    ~AdProviderBase() override = default;
    AdProviderBase(const AdProviderBase&) = delete;
    AdProviderBase& operator=(const AdProviderBase&) = delete;

    virtual Provider provider() const = 0;
    /// The network's name ("IronSource", ...).
    virtual std::string Name() const;
    virtual bool IsInialized() const = 0;
    virtual void Initialize() = 0;
    float GetProbability() const override;
    void SetProbability(float newProbability);
    AdProviderBase* This() override { return this; }

    const AdProviderID& GetIds() const { return ids; }

protected:
    /// Reports to the manager when it still exists.
    void ReportInterstitial(AdState state);
    void ReportRewarded(AdState state);

    engine::Ref<AdsManager> manager;
    AdProviderID ids;
    float probability = 0.0f;
};

} // namespace Services::Ads
