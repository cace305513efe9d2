#pragma once

namespace engine {
class Scene;
}

/// Builds "AdsDemo": the ads debug screen over an ads manager set up from assets/data/ads.json,
/// to initialise, load and show both kinds of ad by hand.
void BuildAdsDemo(engine::Scene& scene);

/// Adds --ads-demo-show KIND (interstitial or rewarded): the AdsDemo screen shows an ad of that
/// kind once one is ready, as its show button would (screenshots and smoke runs).
void RegisterAdsDemoOptions();
