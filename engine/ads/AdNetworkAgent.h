#pragma once

#include "engine/ads/AgentEvent.h"

#include <string>

namespace engine {

/// Why an ad network could not load or show an ad.
struct AdNetworkError {
    int code = 0;
    std::string description;
    /// "code: description", the text a provider logs.
    std::string ToString() const { return std::to_string(code) + ": " + description; }
};

/// The placement whose rewarded video earned its reward.
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
    /// "placementName (rewardAmount rewardName)".
    std::string ToString() const {
        return placementName + " (" + std::to_string(rewardAmount) + " " + rewardName + ")";
    }
};

/// What the game sees of an ad network's SDK: operations called on the main thread, and events
/// that the network raises from threads of its own, in the manner of a phone's ad SDK. A
/// handler must hand its effect to the main thread (MainThread::Post) before it touches game
/// state. The operations keep the SDK's own names.
///
/// Interstitials are loaded on request (loadInterstitial, then onInterstitialAdReadyEvent or
/// onInterstitialAdLoadFailedEvent); rewarded videos load by themselves once the network is
/// initialised and after each show, reported by onRewardedVideoAvailabilityChangedEvent. A
/// show covers the screen until the player closes the ad.
class AdNetworkAgent {
public:
    virtual ~AdNetworkAgent() = default;

    /// Main thread. Starts the network for the application id; calling it again does nothing.
    virtual void init(const std::string& appKey) = 0;
    /// Main thread. Starts loading an interstitial (does nothing while one is loading or ready).
    virtual void loadInterstitial() = 0;
    /// Any thread.
    virtual bool isInterstitialReady() = 0;
    /// Main thread. Shows the ready interstitial; without one, onInterstitialAdShowFailedEvent.
    virtual void showInterstitial() = 0;
    /// Any thread.
    virtual bool isRewardedVideoAvailable() = 0;
    /// Main thread. Shows the available rewarded video; without one,
    /// onRewardedVideoAdShowFailedEvent.
    virtual void showRewardedVideo() = 0;

    // Interstitials.
    AgentEvent<> onInterstitialAdReadyEvent;
    AgentEvent<const AdNetworkError&> onInterstitialAdLoadFailedEvent;
    AgentEvent<> onInterstitialAdShowSucceededEvent;
    AgentEvent<const AdNetworkError&> onInterstitialAdShowFailedEvent;
    AgentEvent<> onInterstitialAdClickedEvent;
    AgentEvent<> onInterstitialAdOpenedEvent;
    AgentEvent<> onInterstitialAdClosedEvent;

    // Rewarded videos.
    AgentEvent<> onRewardedVideoAdOpenedEvent;
    AgentEvent<> onRewardedVideoAdClosedEvent;
    AgentEvent<> onRewardedVideoAdStartedEvent;
    AgentEvent<bool> onRewardedVideoAvailabilityChangedEvent;
    AgentEvent<> onRewardedVideoAdEndedEvent;
    AgentEvent<const AdPlacement&> onRewardedVideoAdRewardedEvent;
    AgentEvent<const AdNetworkError&> onRewardedVideoAdShowFailedEvent;
};

} // namespace engine
