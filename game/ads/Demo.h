#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ads/AdState.h"
#include "game/ads/AdType.h"
#include "game/ads/Provider.h"

#include <string>

namespace engine {
class Button;
class Text;
} // namespace engine

namespace Services::Ads {

class AdsManager;

/// The ads debug screen: initialises the manager, loads and shows both kinds of ad by hand, and
/// shows each kind's chosen network and state. Its buttons call the operations of the same names.
class Demo final : public engine::Component {
public:
    // Set in the scene.
    engine::Ref<AdsManager> adsManager;
    engine::Ref<engine::Text> status;
    engine::Ref<engine::Text> result;
    engine::Ref<engine::Button> buttonInit;
    engine::Ref<engine::Button> buttonLaodInt;
    engine::Ref<engine::Button> buttonLoadRew;
    engine::Ref<engine::Button> buttonShowInt;
    engine::Ref<engine::Button> buttonShowRew;

    void Awake() override;
    void Update() override;

    void InitAds();
    void LoadInterstitial();
    void LoadRewarded();
    void ShowInterstitial();
    void ShowRewarded();

    /// The status label's text for these values.
    static std::string StatusText(bool initialized, Provider interstitial, AdState interstitialState,
                                  Provider rewarded, AdState rewardedState);

private:
    void Show(AdType type, const std::string& kind);

    std::string _shown;
};

} // namespace Services::Ads
