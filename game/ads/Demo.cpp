/*
 * Debug screen that drives an ads manager by hand. Each frame Update reads the manager's state,
 * refreshes the status label and switches the buttons on or off. The operations exposed in Awake
 * call the manager, and the two show operations share Show, whose callbacks write the outcome to
 * the result label. Without a manager, every operation and Update does nothing.
 */
#include "game/ads/Demo.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsManager.h"

namespace Services::Ads {
namespace {

const char* Flag(bool b) { return b ? "True" : "False"; }
std::string Green(const std::string& s) { return "<color=#6CCB4E>" + s + "</color>"; }
std::string Red(const std::string& s) { return "<color=#EE4B4B>" + s + "</color>"; }

} // namespace

// A manager set in the scene wins; the search runs only when none was set. The operations are
// exposed even if none is found, since each one checks again when called.
void Demo::Awake() {
    if (!adsManager)
        adsManager = engine::GameObject::FindObjectOfType<AdsManager>();
    ExposeOperation("InitAds", [this] { InitAds(); });
    ExposeOperation("LoadInterstitial", [this] { LoadInterstitial(); });
    ExposeOperation("LoadRewarded", [this] { LoadRewarded(); });
    ExposeOperation("ShowInterstitial", [this] { ShowInterstitial(); });
    ExposeOperation("ShowRewarded", [this] { ShowRewarded(); });
}

std::string Demo::StatusText(bool initialized, Provider interstitial, AdState interstitialState,
                             Provider rewarded, AdState rewardedState) {
    return std::string("<b>INIT:</b>\n") + Flag(initialized) + "\n\n\n\n\n\n<b>INTERSTITIAL:</b>\n" +
           ToString(interstitial) + " (" + ToString(interstitialState) + ")\n\n\n\n\n\n<b>REWARDED:</b>\n" +
           ToString(rewarded) + " (" + ToString(rewardedState) + ")";
}

void Demo::Update() {
    AdsManager* ads = adsManager.get();
    if (ads == nullptr)
        return;
    const AdState interstitial = ads->GetState(AdType::Interstitial);
    const AdState rewarded = ads->GetState(AdType::RewardedVideo);
    std::string text = StatusText(ads->isInitialized(), ads->GetProviderType(AdType::Interstitial),
                                  interstitial, ads->GetProviderType(AdType::RewardedVideo), rewarded);
    // The label is set only when the text changes. _shown starts empty and the text never is, so
    // the first pass sets it.
    if (status && text != _shown) {
        status->SetText(text);
        _shown = std::move(text);
    }
    // A button missing from the scene is skipped. While an ad is Loading its load button is on and
    // its show button off; with NoAds both are on.
    auto set = [](const engine::Ref<engine::Button>& b, bool on) {
        if (b)
            b->SetInteractable(on);
    };
    set(buttonInit, !ads->isInitialized());
    set(buttonLaodInt, interstitial != AdState::Ready);
    set(buttonLoadRew, rewarded != AdState::Ready);
    set(buttonShowInt, interstitial != AdState::Showing && interstitial != AdState::Loading);
    set(buttonShowRew, rewarded != AdState::Showing && rewarded != AdState::Loading);
}

void Demo::InitAds() {
    if (adsManager)
        adsManager->Init(false, false);
}

void Demo::LoadInterstitial() {
    if (adsManager)
        adsManager->PreLoadAd(AdType::Interstitial);
}

void Demo::LoadRewarded() {
    if (adsManager)
        adsManager->PreLoadAd(AdType::RewardedVideo);
}

void Demo::ShowInterstitial() { Show(AdType::Interstitial, "Interstitial"); }

void Demo::ShowRewarded() { Show(AdType::RewardedVideo, "RewardedVideo"); }

void Demo::Show(AdType type, const std::string& kind) {
    if (!adsManager)
        return;
    // The callbacks hold this Ref and test it before use, because an outcome may arrive after the
    // screen is gone.
    engine::Ref<Demo> self(this);
    // The provider named is the one whose ad was (or was not) shown.
    auto provider = [self] {
        // Read when the outcome arrives, not when the show is asked for; None if the manager is
        // gone by then.
        return ToString(self->adsManager ? self->adsManager->currentProvider() : Provider::None);
    };
    adsManager->ShowAd(
        type,
        [self, kind, provider](bool shown) {
            if (!self)
                return;
            engine::Log::Warning("[DEMO] Showed " + kind + " ? " + Flag(shown));
            if (self->result)
                self->result->SetText(Green(provider()) + " " + kind + " Showed!");
        },
        [self, kind, provider](std::string reason) {
            if (!self)
                return;
            engine::Log::Error("[DEMO] Showed " + kind + " Failed! " + reason);
            if (self->result)
                self->result->SetText(Red(provider()) + " " + kind + " Fail!");
        });
}

} // namespace Services::Ads
